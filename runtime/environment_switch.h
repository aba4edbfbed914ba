// Environment switches: variables read as on or off.
#pragma once

#include <optional>
#include <string_view>

namespace jd {

// On when the value begins with t, T, y or Y, or is only decimal digits whose value is
// not zero; off for every other value, the empty one included.
bool switch_value_is_on(std::string_view value);

// The switch named `name` (matched without regard to case); off when it is not set.
bool environment_switch(std::string_view name);

}  // namespace jd
