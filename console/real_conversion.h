// The real conversion of a numeric value, correctly rounded to single or double precision.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/runtime_condition.h"

namespace jd {

// The value is a decimal number in the free-form syntax: optional sign, digits with at
// most one point, then optionally an exponent letter (D, E, Q in either case) with an
// optional signed exponent, or a signed exponent without a letter. Rounded to nearest,
// ties to even. A magnitude beyond the type's range: condition 64 and `out` untouched.
// A result of zero is stored as +0.
RuntimeCondition convert_double(std::string_view text, double& out);
RuntimeCondition convert_single(std::string_view text, float& out);

// A double truncated toward zero to a 64-bit integer, whose low 32 bits are kept. A magnitude
// of 2^63 or more gives the 64-bit integer -2^63 (low 32 bits 0); so does a NaN.
std::int32_t truncate_to_int32(double value);

}  // namespace jd
