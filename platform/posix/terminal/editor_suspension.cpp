#include "platform/posix/terminal/editor_suspension.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/signals/default_action.h"
#include "platform/posix/signals/terminating_signals.h"
#include "platform/posix/terminal/editor_library.h"
#include "platform/posix/terminal/editor_modes.h"

namespace jd::platform {
namespace {

// A pipe whose write end wakes the reading thread; written before the handlers are set,
// read by them on any thread.
std::atomic<Handle> g_continued_read{kNoHandle};
std::atomic<Handle> g_continued_write{kNoHandle};

void tell_reading_thread() {
  const char wake = 0;
  [[maybe_unused]] ssize_t written = ::write(g_continued_write.load(), &wake, 1);
}

bool set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return sigaction(signal_number, &action, nullptr) == 0;
}

// The stop key's own default action, taken on the reading thread (a stop that reaches
// another thread is sent on to it), with the found modes on the terminal meanwhile and the
// terminating signals left to their default action, so that one sent to the stopped job
// ends it at once. In an orphaned process group the system discards the stop, and the line
// simply goes on.
void on_stop(int) {
  const int saved_errno = errno;
  if (!on_reading_thread()) {
    send_to_reading_thread(SIGTSTP);
    errno = saved_errno;
    return;
  }
  put_back_terminal_modes();
  default_terminating_signals();
  take_default_action(SIGTSTP, DefaultActionTaken::Now);
  set_handler(SIGTSTP, on_stop);
  handle_terminating_signals();
  tell_reading_thread();
  errno = saved_errno;
}

// SIGCONT that the process found ignored still holds the reading thread for an ending, but a
// continuation then draws nothing again: for the user the signal stays ignored.
std::atomic<bool> g_continuation_told{false};

void on_continue(int) {
  const int saved_errno = errno;
  hold_reading_thread_if_ending();
  if (g_continuation_told.load()) tell_reading_thread();
  errno = saved_errno;
}

}  // namespace

bool handle_stop_and_continue() {
  const EditorSystemCalls* calls = editor_system_calls();
  int continued[2];
  if (calls == nullptr || calls->pipe2(continued, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_continued_read.store(continued[0]);
  g_continued_write.store(continued[1]);
  // An ending holds the reading thread by SIGCONT whatever the user did with it: its handler
  // is set even when the signal was found ignored.
  g_continuation_told.store(has_disposition(SIGCONT, SIG_DFL));
  if (!set_handler(SIGCONT, on_continue)) return false;
  // The hold's signal reaches the reading thread even when the process was started with it
  // blocked.
  unblock_signal(SIGCONT);
  note_hold_signal(SIGCONT);
  return !has_disposition(SIGTSTP, SIG_DFL) || set_handler(SIGTSTP, on_stop);
}

Handle continuation_handle() { return g_continued_read.load(); }

bool take_continuation() {
  char drained[16];
  bool continued = false;
  const Handle pipe = g_continued_read.load();
  while (pipe != kNoHandle && ::read(pipe, drained, sizeof drained) > 0) continued = true;
  return continued;
}

}  // namespace jd::platform
