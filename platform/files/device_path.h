// Where the devices that FOR_READ and FOR_PRINT can name live on this system.
#pragma once

#include <string_view>

namespace jd::platform {

// The path opened for a device that is opened by name (NUL, PRN, LPT1-4, AUX, COM1-4,
// LINE, and CONIN$ / CONOUT$ when a standard descriptor is not open). The name is the
// device's upper-case name without extension; nullptr for any other name.
const char* device_path(std::string_view device_name);

}  // namespace jd::platform
