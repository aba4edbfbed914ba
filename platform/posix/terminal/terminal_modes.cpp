#include "platform/terminal/terminal_modes.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/posix/terminal/editor_library.h"
#include "platform/posix/terminal/editor_modes.h"
#include "platform/posix/terminal/found_terminal_modes.h"
#include "platform/process/bounded_wait.h"
#include "platform/process/process_ending.h"
#include "platform/process/protocol_pause.h"

namespace jd::platform {
namespace {

// Written once by the reading thread before the editor first changes the terminal; read by
// the endings, which may run in a signal handler or on the console-event thread.
termios g_found{};
Handle g_terminal = kNoHandle;
const EditorSystemCalls* g_calls = nullptr;
std::atomic<pid_t> g_reader{0};
std::atomic<bool> g_noted{false};
std::atomic<int> g_hold_signal{0};

// The reading thread writes g_in_editor and then reads the ending's claim; an ending claims
// (platform/process/process_ending.h) and then reads g_in_editor. Both in sequential
// consistency: of the two, at least one sees the other's write, so the reading thread does not
// enter the editor unseen.
std::atomic<bool> g_in_editor{false};
std::atomic<bool> g_reader_held{false};

// Taking the hold signal costs the reading thread microseconds: the bound is reached only
// when it cannot take it.
constexpr auto kHoldWait = std::chrono::seconds(1);
constexpr auto kHoldPoll = std::chrono::microseconds(20);

[[noreturn]] void hold_for_good() {
  sigset_t every;
  sigemptyset(&every);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    sigaddset(&every, signal_number);
  pthread_sigmask(SIG_SETMASK, &every, nullptr);
  g_reader_held.store(true);
  for (;;) ::pause();
}

// On the reading thread: another thread began the ending (the reading thread's own ending,
// begun inside the editor by a fault, must go on).
bool ending_begun_elsewhere() { return ending_thread() != 0 && !ending_process_here(); }

bool send_to(pid_t thread, int signal_number) {
  return ::syscall(SYS_tgkill, ::getpid(), thread, signal_number) == 0;
}

void hold_reading_thread(pid_t reader) {
  const int signal_number = g_hold_signal.load();
  if (signal_number == 0 || g_reader_held.load() || !send_to(reader, signal_number)) return;
  wait_until([] { return g_reader_held.load(); }, std::chrono::steady_clock::now() + kHoldWait,
             kHoldPoll);
}

}  // namespace

bool note_found_terminal_modes(Handle handle) {
  if (g_noted.load()) return true;
  g_calls = editor_system_calls();
  if (g_calls == nullptr || g_calls->tcgetattr(handle, &g_found) != 0) return false;
  g_terminal = handle;
  g_reader.store(::gettid());
  g_noted.store(true);
  return true;
}

const termios& found_terminal_modes() { return g_found; }

bool on_reading_thread() { return ::gettid() == g_reader.load(); }

void send_to_reading_thread(int signal_number) {
  if (const pid_t reader = g_reader.load(); reader != 0) send_to(reader, signal_number);
}

void enter_editor() {
  g_in_editor.store(true);
  pause_at(ProtocolStep::ModesAboutToSet);
  if (ending_begun_elsewhere()) hold_for_good();
}

void leave_editor() { g_in_editor.store(false); }

bool in_terminal_foreground(Handle handle) {
  const EditorSystemCalls* calls = editor_system_calls();
  if (calls == nullptr) return true;
  const pid_t foreground = calls->tcgetpgrp(handle);
  return foreground < 0 || foreground == calls->getpgrp();
}

bool in_terminal_background(Handle handle) {
  if (in_terminal_foreground(handle)) return false;
  const EditorSystemCalls& calls = *editor_system_calls();
  const pid_t parent = calls.getppid();
  return calls.getsid(parent) == calls.getsid(0) && calls.getpgid(parent) != calls.getpgrp();
}

void put_back_terminal_modes() {
  if (!g_noted.load() || !g_in_editor.load()) return;
  const int saved_errno = errno;
  // SIGTTOU stays blocked meanwhile, so that a process moved to the background just now is
  // not stopped by the change.
  if (in_terminal_foreground(g_terminal)) {
    sigset_t output_stop, previous;
    sigemptyset(&output_stop);
    sigaddset(&output_stop, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &output_stop, &previous);
    g_calls->tcsetattr(g_terminal, TCSANOW, &g_found);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  errno = saved_errno;
}

// The ending has been claimed: a reading thread that did not begin it is held.
void put_back_terminal_modes_for_ending() {
  const int saved_errno = errno;
  const pid_t self = ::gettid();
  const pid_t reader = g_reader.load();
  if (g_in_editor.load() && reader != 0 && reader != self &&
      ending_thread() != static_cast<std::uint32_t>(reader))
    hold_reading_thread(reader);
  put_back_terminal_modes();
  errno = saved_errno;
}

void hold_reading_thread_if_ending() {
  if (!on_reading_thread() || !g_in_editor.load()) return;
  if (ending_begun_elsewhere()) hold_for_good();
}

void note_hold_signal(int signal_number) { g_hold_signal.store(signal_number); }

}  // namespace jd::platform
