/*
 * Translates device names to paths under /dev by a linear search. The comparison is exact, so
 * "COM1" gives /dev/ttyS0 while "com1" or "COM1:" gives null. The returned text is a literal,
 * valid for the whole run and not to be freed.
 */
#include "platform/files/device_path.h"

#include <array>
#include <utility>

namespace jd::platform {

const char* device_path(std::string_view device_name) {
  static constexpr std::array<std::pair<std::string_view, const char*>, 14> kDevices{{
      {"NUL", "/dev/null"},
      {"PRN", "/dev/lp0"},
      {"LPT1", "/dev/lp0"},
      {"LPT2", "/dev/lp1"},
      {"LPT3", "/dev/lp2"},
      {"LPT4", "/dev/lp3"},
      {"AUX", "/dev/ttyS0"},
      {"COM1", "/dev/ttyS0"},
      {"COM2", "/dev/ttyS1"},
      {"COM3", "/dev/ttyS2"},
      {"COM4", "/dev/ttyS3"},
      {"LINE", "/dev/tty"},
      {"CONIN$", "/dev/tty"},
      {"CONOUT$", "/dev/tty"},
  }};
  for (const auto& [name, path] : kDevices)
    if (name == device_name) return path;
  return nullptr;
}

}  // namespace jd::platform
