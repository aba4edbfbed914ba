// What is typed on a character device: on a terminal, through the line editor.
#pragma once

#include <cstddef>

#include "platform/files/file_io.h"
#include "platform/files/handle.h"

namespace jd::platform {

// One read of at most `size` bytes from `handle`, as read_from does. When `handle` and the
// standard output are terminals and TERM names a terminal other than "dumb", the bytes are
// those of the line that the user edits (see line_editor.h): the whole line and its LF, in
// as many calls as `size` asks. Whether a handle is edited is asked of the system once.
IoResult read_next_bytes(Handle handle, void* buffer, std::size_t size);

}  // namespace jd::platform
