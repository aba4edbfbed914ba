// The 24-character field of a double built a second way: every digit from the C library's
// printf, which converts the exact binary value, so it can judge the field the program shows.
#pragma once

#include <string>

#include "console/double_field.h"

namespace jdcheck {

// The field that the value must show.
std::string reference_double_field(double value);

// Empty when `field` is the field of `value`; otherwise a line saying what differs.
std::string double_field_difference(double value, const jd::DoubleField& field);

}  // namespace jdcheck
