#include "platform/signals/console_event_state.h"

#include <windows.h>

#include <atomic>
#include <chrono>

#include "platform/process/bounded_wait.h"
#include "platform/process/process.h"
#include "platform/process/process_ending.h"

namespace jd::platform {
namespace {

std::atomic<bool> g_pending{false};

// The console hands control-C to the handler on a thread it starts for the event, while
// the read that the key ended returns at once, with nothing read and ERROR_OPERATION_ABORTED:
// the event's thread may not have begun yet. This is how long such a reader waits for it.
constexpr auto kEventThreadDelay = std::chrono::seconds(2);
constexpr auto kEventPoll = std::chrono::milliseconds(5);

bool is_console(Handle handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

// await_console_event_ending, for a caller that knows whether its console read was aborted.
void await_ending(Handle handle, bool aborted_read) {
  // The thread that is ending the process (the event's own thread among them) has nobody to
  // leave the ending to.
  if (ending_process_here()) return;
  const auto pending = [] { return g_pending.load(); };
  if (!pending() && aborted_read && is_console(handle))
    wait_until(pending, std::chrono::steady_clock::now() + kEventThreadDelay, kEventPoll);
  // The event's thread ends the process, or declines the event and clears the flag.
  while (pending()) sleep_for_step(kEventPoll);
}

}  // namespace

void set_console_event_pending(bool pending) { g_pending.store(pending); }

void await_console_event_ending(Handle handle) {
  await_ending(handle, ::GetLastError() == ERROR_OPERATION_ABORTED);
}

// A console read that a control event interrupts ends with ERROR_OPERATION_ABORTED: it
// succeeds with 0 bytes (control-C, control-BREAK) or fails (the window closing). A console
// has no hang-up of its own (closing its window is an event): when no event ended the
// process, a read that gave 0 bytes is the end of the input like any other, and one that
// failed is a failed read with its code and text.
IoResult settle_aborted_read(Handle handle, FileType, const IoResult& result) {
  if ((result.ok && result.count > 0) ||
      static_cast<DWORD>(result.error) != ERROR_OPERATION_ABORTED)
    return result;
  yield_processor();
  await_ending(handle, true);
  return result;
}

}  // namespace jd::platform
