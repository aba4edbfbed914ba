#include "platform/files/device_path.h"

#include <array>

namespace jd::platform {

// The system opens each device by its own name. LINE is no device of Windows: CreateFileA
// opens (or creates) a file of that name in the working directory, and so does the program.
const char* device_path(std::string_view device_name) {
  static constexpr std::array<const char*, 14> kDevices{
      "NUL",  "PRN",  "AUX",  "LINE", "COM1", "COM2",   "COM3",
      "COM4", "LPT1", "LPT2", "LPT3", "LPT4", "CONIN$", "CONOUT$",
  };
  for (const char* device : kDevices)
    if (device_name == device) return device;
  return nullptr;
}

}  // namespace jd::platform
