// Opening a file or device by its name, and closing what was opened.
#pragma once

#include <string>

#include "platform/files/handle.h"

namespace jd::platform {

struct OpenResult {
  Handle handle = kNoHandle;
  bool read_only = false;  // the read-write open was refused and the read-only retry succeeded
  int error = 0;           // the error of the last attempt when handle is kNoHandle
};

// How the unit uses what it opens: it reads its input from it, or writes its output to it.
enum class Direction { Input, Output };

// Opens a file for reading and writing, creating a missing one; an existing file is kept and
// written from its start. When access is refused the open is tried once more read-only.
// A name that is a FIFO or a socket (a named pipe, or /dev/fd/N naming a pipe) is opened in
// its one direction only, without creating anything: read and written, the program would be
// a writer of its own input and a reader of its own output.
OpenResult open_by_name(const std::string& name, Direction direction);

// Opens a device of the device table (/dev/null, /dev/tty, a printer or serial port) for
// reading and writing, with the read-only retry. A missing device is a failed open: nothing
// is ever created in its place.
OpenResult open_device(const std::string& path);

// Closes a handle that open_by_name gave; false with the error code when the system refuses.
bool close_handle(Handle handle, int* error);

}  // namespace jd::platform
