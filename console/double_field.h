// The 24-character field in which free-form output shows a double.
#pragma once

#include <array>

namespace jd {

inline constexpr int kDoubleFieldWidth = 24;
using DoubleField = std::array<char, kDoubleFieldWidth>;

DoubleField format_double_field(double value);

}  // namespace jd
