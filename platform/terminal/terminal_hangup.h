// Reads of a terminal that has hung up: the read that the hang-up ends counts as a read
// aborted by the console event (the window being closed), not as the end of the input.
#pragma once

#include "platform/files/file_io.h"
#include "platform/files/handle.h"

namespace jd::platform {

// True when `result` is a read of a terminal that gave 0 bytes or failed with EIO: a read
// that a console event may have aborted.
bool read_may_be_aborted(Handle handle, const IoResult& result);

// True when `result` is a read of a terminal that its hang-up ended: the failure EIO, or
// 0 bytes from a terminal that has hung up. A 0-byte read of a terminal that is still
// there (the end-of-file key) or of any other device is not.
bool read_ended_by_hangup(Handle handle, const IoResult& result);

// The code that such a read leaves as the unit's last system error when it gave 0 bytes: the
// failure that the hang-up gives a read that waits.
int aborted_read_code();

}  // namespace jd::platform
