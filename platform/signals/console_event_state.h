// What a reading or writing thread needs to know about console events: a read or a write that
// a console event has cut short leaves the ending of the process to the event's handler.
#pragma once

#include "platform/files/file_io.h"
#include "platform/files/file_type.h"
#include "platform/files/handle.h"

namespace jd::platform {

// For a reader whose read of `handle`, a file of type `type` (the type the unit was connected
// with), gave `result`: did a console event cut the read short? When it may have (a
// terminal's read that gave 0 bytes or failed with EIO; a console read aborted with
// ERROR_OPERATION_ABORTED), gives up the processor once and leaves the ending to the event
// as await_console_event_ending does. When it returns, gives back the result the reader
// takes: a terminal's read that its hang-up ended is the failure EIO, whether the kernel
// gave it 0 bytes or EIO; a console has no hang-up, and every other result stays as it was.
IoResult settle_aborted_read(Handle handle, FileType type, const IoResult& result);

// For a thread whose read or write of `handle` failed, or whose terminal read returned 0
// bytes, after it has given up the processor once. When a console event is pending, or the
// terminal `handle` has hung up and its hang-up event is on its way (sent by the session's
// leader), waits until the event's handler ends the process. Returns when there is no event
// to leave the ending to (an end of input typed at the keyboard, or a hang-up that nobody
// signals), and at once on the thread that is itself ending the process: the caller then
// raises its own condition.
void await_console_event_ending(Handle handle);

// For the thread that waits for console events.
void set_console_event_pending(bool pending);

}  // namespace jd::platform
