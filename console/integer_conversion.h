// The integer conversion of a numeric value of the integer form.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/runtime_condition.h"

namespace jd {

// An optional sign and digits, magnitude accumulated exactly. Outside the 32-bit range, or
// with a sign behind the first digit: condition 64, and `out` is not touched.
RuntimeCondition convert_integer(std::string_view text, std::int32_t& out);

}  // namespace jd
