// What a reading thread needs to know about console events: a read that a console event
// has aborted leaves the ending of the process to the event's handler.
#pragma once

#include "platform/files/handle.h"

namespace jd::platform {

// For a reader whose terminal read returned 0 bytes or failed with EIO, after it has given
// up the processor once. When a console event is pending, or the terminal `handle` has hung
// up and its hang-up event is on its way (sent by the session's leader), waits until the
// event's handler ends the process. Returns when there is no event to leave the ending to
// (an end of input typed at the keyboard, or a hang-up that nobody signals), and at once on
// the thread that is itself ending the process: the caller then raises its own condition.
void await_console_event_ending(Handle handle);

// For the thread that waits for console events.
void set_console_event_pending(bool pending);
void set_hang_up_awaited(bool awaited);

}  // namespace jd::platform
