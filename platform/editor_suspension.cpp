#include "platform/editor_suspension.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/editor_library.h"
#include "platform/terminal_modes.h"

namespace jd::platform {
namespace {

// Read by the handlers, which may run on any thread.
Handle g_terminal = kNoHandle;
const EditorSystemCalls* g_calls = nullptr;
termios g_editing{};
std::atomic<bool> g_editing_noted{false};
std::atomic<bool> g_line_edited{false};
int g_continued[2] = {kNoHandle, kNoHandle};  // a pipe: its write end wakes the reader
struct sigaction g_on_stop {};

bool is_default(int signal_number) {
  struct sigaction action {};
  return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_DFL;
}

// Only the terminal's foreground may set its modes and draw on it; a job continued in the
// background meets its terminal again when it is brought to the foreground, which continues
// it once more.
bool editing_in_the_foreground() {
  return g_line_edited.load() && g_editing_noted.load() &&
         g_calls->tcgetpgrp(g_terminal) == g_calls->getpgrp();
}

void enter_editing_modes() {
  set_terminal_modes_changed(true);
  g_calls->tcsetattr(g_terminal, TCSANOW, &g_editing);
}

// The stop key's own default action, with the found modes on the terminal meanwhile. In an
// orphaned process group the system discards the stop and the line simply goes on.
void on_stop(int) {
  const int saved_errno = errno;
  put_back_terminal_modes();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t just_stop;
  sigemptyset(&just_stop);
  sigaddset(&just_stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &just_stop, nullptr);
  ::raise(SIGTSTP);
  sigaction(SIGTSTP, &g_on_stop, nullptr);
  if (editing_in_the_foreground()) enter_editing_modes();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  if (editing_in_the_foreground()) {
    enter_editing_modes();
    const char wake = 0;
    [[maybe_unused]] ssize_t written = ::write(g_continued[1], &wake, 1);
  }
  errno = saved_errno;
}

}  // namespace

bool handle_stop_and_continue(Handle terminal) {
  g_terminal = terminal;
  g_calls = editor_system_calls();
  if (g_calls == nullptr || g_calls->pipe2(g_continued, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction on_continuing {};
  on_continuing.sa_handler = on_continue;
  on_continuing.sa_flags = SA_RESTART;
  sigemptyset(&on_continuing.sa_mask);
  if (is_default(SIGCONT) && sigaction(SIGCONT, &on_continuing, nullptr) != 0) return false;
  g_on_stop = on_continuing;
  g_on_stop.sa_handler = on_stop;
  return !is_default(SIGTSTP) || sigaction(SIGTSTP, &g_on_stop, nullptr) == 0;
}

void note_editing_modes(const termios& modes) {
  if (g_editing_noted.load()) return;
  g_editing = modes;
  g_editing_noted.store(true);
}

void set_line_being_edited(bool edited) { g_line_edited.store(edited); }

Handle continuation_handle() { return g_continued[0]; }

bool take_continuation() {
  char drained[16];
  bool continued = false;
  while (g_continued[0] != kNoHandle && ::read(g_continued[0], drained, sizeof drained) > 0)
    continued = true;
  return continued;
}

}  // namespace jd::platform
