// Files that reports are appended to: the diagnostic log file and the redirected error stream.
#pragma once

#include "platform/files/handle.h"

namespace jd::platform {

// Opens the diagnostic log `name` for writing at its end, creating it when missing; kNoHandle
// with the error code when it cannot be opened. The handle is not passed on to programs the
// process starts. The opening does not wait: a name that cannot be opened at once (a FIFO that
// has no reader: ENXIO) fails. Writes to the handle then wait as usual.
Handle open_log_for_append(const char* name, int* error);

// Makes the error stream write at the end of `name` (created when missing), as reopening the
// standard error stream on that file does, and gives back the handle it now writes through
// (on POSIX the standard error descriptor, which the file takes over); kNoHandle with the
// error code when the file cannot be opened, the standard error then left as it was.
Handle redirect_standard_error_for_append(const char* name, int* error);

}  // namespace jd::platform
