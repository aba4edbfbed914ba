// Names of files, devices and environment variables are matched without regard to case.
#pragma once

#include <string_view>

namespace jd::platform {

bool same_name(std::string_view a, std::string_view b);

}  // namespace jd::platform
