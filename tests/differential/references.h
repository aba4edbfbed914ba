// What the conversions of the answers must give, found by other means: the C library's
// correctly rounded strtod and strtof, exact decimal comparison, exact integer arithmetic.
#pragma once

#include <cstdint>
#include <string_view>

#include "tests/differential/decimal_text.h"

namespace jdcheck {

struct RealExpectation {
  bool conversion_error = false;  // too large for the type: condition 64
  double value = 0;               // a single's value widened to double
};

// Rounded to nearest, ties to even; beyond the largest double (after rounding) an error.
RealExpectation expected_double(const DecimalText& number);
// Rounded to nearest, ties to even; every magnitude above 3.4028235677973362E38 an error.
RealExpectation expected_single(const DecimalText& number);

struct IntegerExpectation {
  bool conversion_error = false;  // outside the 32-bit range, or a sign behind the first digit
  std::int32_t value = 0;
};

IntegerExpectation expected_integer(std::string_view text);

// Truncated toward zero to a 64-bit integer (-2^63 when out of its range, or NaN), low 32 bits.
std::int32_t expected_truncation(double value);

}  // namespace jdcheck
