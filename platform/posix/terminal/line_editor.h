// The line editor of answers typed on a terminal: the cursor keys, Home and End, Backspace
// and Delete, the control keys of the editor and the recall of earlier lines of this run,
// as the user's ~/.editrc sets them (emacs keys by default).
#pragma once

#include <cstddef>
#include <optional>

#include "platform/files/file_io.h"
#include "platform/files/handle.h"

namespace jd::platform {

// The next bytes typed on the terminal `handle`: the first call of a line waits until the
// user ends the line, and the line with its LF is then given out, `size` bytes at most a
// call. A count of 0 is the end of the input (the end-of-file key on an empty line); a
// failed read (the terminal hung up) gives its error code. The first call starts the editor:
// it loads the line-editing library, notes the terminal's modes (every ending puts them
// back) and reads ~/.editrc. Nothing when the editor cannot be started: the caller then
// reads the terminal as it is, and nothing is said.
std::optional<IoResult> read_edited_bytes(Handle handle, void* buffer, std::size_t size);

}  // namespace jd::platform
