// Moving a file's position back and cutting a file where it stands.
#pragma once

#include <cstddef>

#include "platform/files/handle.h"

namespace jd::platform {

// Moves the position back by n bytes from where it is; false with the error code if refused.
bool move_position_back(Handle handle, std::size_t n, int* error);

// Ends the file at its current position (a handle that appends is always at the end of its
// file: nothing is cut); false with the error code if refused.
bool cut_file_here(Handle handle, int* error);

}  // namespace jd::platform
