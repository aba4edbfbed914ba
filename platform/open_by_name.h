// Opening a file or device by its name, and closing what was opened.
#pragma once

#include <string>

#include "platform/handle.h"

namespace jd::platform {

struct OpenResult {
  Handle handle = kNoHandle;
  bool read_only = false;  // the read-write open was refused and the read-only retry succeeded
  int error = 0;           // the error of the last attempt when handle is kNoHandle
};

// Opens for reading and writing, creating a missing file; an existing file is kept and
// written from its start. When access is refused the open is tried once more read-only.
OpenResult open_by_name(const std::string& name);

// Closes a handle that open_by_name gave; false with the error code when the system refuses.
bool close_handle(Handle handle, int* error);

}  // namespace jd::platform
