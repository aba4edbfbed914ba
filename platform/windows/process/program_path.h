// The program's own executable, by the name the system loaded it from.
#pragma once

#include <cstddef>

namespace jd::platform {

// The program's own executable by its full path, in `path` of `capacity` bytes; its length,
// 0 (and an empty `path`) when the system cannot tell or the path does not fit.
std::size_t read_program_path(char* path, std::size_t capacity);

}  // namespace jd::platform
