#include "platform/signals/console_event_state.h"

#include <poll.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>

#include "platform/process/bounded_wait.h"
#include "platform/process/process_ending.h"

namespace jd::platform {
namespace {

std::atomic<bool> g_pending{false};
std::atomic<bool> g_hang_up_awaited{false};

// How long a reader waits for the hang-up signal once its terminal has hung up. The kernel
// signals a session's leader before it wakes the readers; a process started from a shell
// gets the signal from the shell, a moment later.
constexpr auto kHangUpSignalDelay = std::chrono::seconds(2);
constexpr auto kHangUpPoll = std::chrono::milliseconds(5);

// A character device that reports a hang-up: a terminal whose other side has gone.
bool terminal_hung_up(Handle handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  pollfd fd{handle, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLHUP) != 0;
}

}  // namespace

void set_console_event_pending(bool pending) {
  g_pending.store(pending);
  g_pending.notify_all();
}

void set_hang_up_awaited(bool awaited) { g_hang_up_awaited.store(awaited); }

void await_console_event_ending(Handle handle) {
  // The thread that is ending the process (the event's own thread among them) has nobody to
  // leave the ending to.
  if (ending_process_here()) return;
  if (!g_pending.load() && g_hang_up_awaited.load() && terminal_hung_up(handle))
    wait_until([] { return g_pending.load(); },
               std::chrono::steady_clock::now() + kHangUpSignalDelay, kHangUpPoll);
  while (g_pending.load()) g_pending.wait(true);
}

}  // namespace jd::platform
