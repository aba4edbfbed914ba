// The 24-character field in which free-form output shows a double.
#pragma once

#include <array>

namespace jd {

inline constexpr int kDoubleFieldWidth = 24;
using DoubleField = std::array<char, kDoubleFieldWidth>;

// The field of a double: the F form (15 significant digits, right-justified in 19 positions,
// 5 blanks after) or the E form (one digit, the point, 15 digits, E and a signed three-digit
// exponent), as the magnitude's correctly rounded digits choose; 0, NaN and the infinities
// in their own words. The quick road first, then the general one.
DoubleField format_double_field(double value);

// The same field by the general road alone, which the quick road of console/fixed_field.h
// short-cuts; the tests hold the two to the same bytes.
DoubleField format_double_field_generally(double value);

}  // namespace jd
