// Records of the shape an ending writes, each numbered, for the tests of the line writes.
#pragma once

#include <string>

namespace jd::platform {

inline std::string numbered_records(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += " record " + std::to_string(i) + "    \r\n";
  return bytes;
}

}  // namespace jd::platform
