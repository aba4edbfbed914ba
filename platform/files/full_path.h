// A file name made absolute, as the connection of a unit by name shows it.
#pragma once

#include <string>

namespace jd::platform {

inline constexpr std::size_t kFullPathCapacity = 257;

// True for a character that ends a path's drive or directory part: '/' on POSIX; on Windows
// also '\\' and the colon of a drive ("C:").
constexpr bool ends_directory_part(char c) {
#if defined(_WIN32)
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// The name made absolute from the working directory and normalised lexically, without
// following links. When that fails, or the path needs more than kFullPathCapacity
// characters, the name comes back as it was.
std::string full_path(const std::string& name);

}  // namespace jd::platform
