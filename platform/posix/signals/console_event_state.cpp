#include "platform/signals/console_event_state.h"

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/posix/signals/hang_up_event.h"
#include "platform/process/bounded_wait.h"
#include "platform/process/process.h"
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

// await_console_event_ending, for a handle that `is_terminal()` tells a character device; it
// is asked only when a hang-up event is awaited and none is pending.
template <typename IsTerminal>
void await_ending(Handle handle, IsTerminal is_terminal) {
  // The thread that is ending the process (the event's own thread among them) has nobody to
  // leave the ending to.
  if (ending_process_here()) return;
  if (!g_pending.load() && g_hang_up_awaited.load() && is_terminal() && terminal_hung_up(handle))
    wait_until([] { return g_pending.load(); },
               std::chrono::steady_clock::now() + kHangUpSignalDelay, kHangUpPoll);
  while (g_pending.load()) g_pending.wait(true);
}

}  // namespace

bool terminal_hung_up(Handle terminal) {
  pollfd watch{terminal, POLLIN, 0};
  return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP) != 0;
}

void set_console_event_pending(bool pending) {
  g_pending.store(pending);
  g_pending.notify_all();
}

void set_hang_up_awaited(bool awaited) { g_hang_up_awaited.store(awaited); }

void await_console_event_ending(Handle handle) {
  await_ending(handle, [handle] { return file_type(handle) == FileType::Character; });
}

// The kernel fails a terminal's read that waits when the terminal hangs up with EIO, and gives
// one that begins after it 0 bytes: both are the same failure, whether or not a hang-up event
// is awaited. A 0-byte read of a terminal that is still there is the end-of-file key.
IoResult settle_aborted_read(Handle handle, FileType type, const IoResult& result) {
  if (type != FileType::Character) return result;
  if (result.ok ? result.count > 0 : result.error != EIO) return result;
  yield_processor();
  await_ending(handle, [] { return true; });
  if (result.ok && terminal_hung_up(handle)) return {false, 0, EIO};
  return result;
}

}  // namespace jd::platform
