#include "platform/terminal_modes.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/editor_library.h"

namespace jd::platform {
namespace {

// Written once, before the editor first changes the terminal; read by the endings, which
// may run in a signal handler or on the console-event thread.
termios g_found{};
Handle g_terminal = kNoHandle;
const EditorSystemCalls* g_calls = nullptr;
std::atomic<bool> g_noted{false};
std::atomic<bool> g_changed{false};
std::atomic<bool> g_ending{false};

}  // namespace

bool note_found_terminal_modes(Handle handle) {
  if (g_noted.load()) return true;
  g_calls = editor_system_calls();
  if (g_calls == nullptr || g_calls->tcgetattr(handle, &g_found) != 0) return false;
  g_terminal = handle;
  g_noted.store(true);
  return true;
}

const termios& found_terminal_modes() { return g_found; }

void set_terminal_modes_changed(bool changed) { g_changed.store(changed); }

void put_back_terminal_modes() {
  if (!g_noted.load() || !g_changed.load()) return;
  const int saved_errno = errno;
  // A process that is not the terminal's foreground does not own its modes: the shell that
  // stopped or moved it has set its own. SIGTTOU stays blocked meanwhile, so that a process
  // moved to the background just now is not stopped by the change.
  if (g_calls->tcgetpgrp(g_terminal) == g_calls->getpgrp()) {
    sigset_t output_stop, previous;
    sigemptyset(&output_stop);
    sigaddset(&output_stop, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &output_stop, &previous);
    g_calls->tcsetattr(g_terminal, TCSANOW, &g_found);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  errno = saved_errno;
}

void put_back_terminal_modes_for_ending() {
  g_ending.store(true);
  put_back_terminal_modes();
}

bool process_is_ending() { return g_ending.load(); }

}  // namespace jd::platform
