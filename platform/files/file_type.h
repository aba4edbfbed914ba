// What kind of file a handle is connected to.
#pragma once

#include "platform/files/handle.h"

namespace jd::platform {

enum class FileType {
  Character,  // a terminal, /dev/null, /dev/tty, ...
  Disk,       // a regular file
  Pipe,       // a FIFO or a socket
  Unknown,    // anything else, or the handle cannot be asked
};

FileType file_type(Handle handle);

}  // namespace jd::platform
