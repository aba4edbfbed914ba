#include "platform/editor_suspension.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/default_action.h"
#include "platform/editor_library.h"
#include "platform/terminal_modes.h"
#include "platform/terminating_signals.h"

namespace jd::platform {
namespace {

// Read by the handlers, which may run on any thread.
std::atomic<pid_t> g_reader{0};
int g_continued[2] = {kNoHandle, kNoHandle};  // a pipe: its write end wakes the reader
struct sigaction g_on_stop {};

bool is_default(int signal_number) {
  struct sigaction action {};
  return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_DFL;
}

void tell_reading_thread() {
  const char wake = 0;
  [[maybe_unused]] ssize_t written = ::write(g_continued[1], &wake, 1);
}

// The stop key's own default action, taken on the reading thread (a stop that reaches
// another thread is sent on to it), with the found modes on the terminal meanwhile and the
// terminating signals left to their default action, so that one sent to the stopped job
// ends it at once. In an orphaned process group the system discards the stop, and the line
// simply goes on.
void on_stop(int) {
  const int saved_errno = errno;
  const pid_t reader = g_reader.load();
  if (::gettid() != reader) {
    ::syscall(SYS_tgkill, ::getpid(), reader, SIGTSTP);
    errno = saved_errno;
    return;
  }
  put_back_terminal_modes();
  default_terminating_signals();
  take_default_action(SIGTSTP);
  sigaction(SIGTSTP, &g_on_stop, nullptr);
  handle_terminating_signals();
  tell_reading_thread();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  hold_reading_thread_if_ending();
  tell_reading_thread();
  errno = saved_errno;
}

}  // namespace

bool handle_stop_and_continue() {
  g_reader.store(::gettid());
  const EditorSystemCalls* calls = editor_system_calls();
  if (calls == nullptr || calls->pipe2(g_continued, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction on_continuing {};
  on_continuing.sa_handler = on_continue;
  on_continuing.sa_flags = SA_RESTART;
  sigemptyset(&on_continuing.sa_mask);
  if (is_default(SIGCONT)) {
    if (sigaction(SIGCONT, &on_continuing, nullptr) != 0) return false;
    note_hold_signal(SIGCONT);
  }
  g_on_stop = on_continuing;
  g_on_stop.sa_handler = on_stop;
  return !is_default(SIGTSTP) || sigaction(SIGTSTP, &g_on_stop, nullptr) == 0;
}

Handle continuation_handle() { return g_continued[0]; }

bool take_continuation() {
  char drained[16];
  bool continued = false;
  while (g_continued[0] != kNoHandle && ::read(g_continued[0], drained, sizeof drained) > 0)
    continued = true;
  return continued;
}

}  // namespace jd::platform
