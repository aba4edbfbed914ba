// The quick road to the 24-character field of a double in its F form, taken before the
// general one (console/double_field.h) for the magnitudes where it is exact.
#pragma once

#include "console/double_field.h"

namespace jd {

// For 1 <= |value| < 10^15: the F form of the value, its 15 significant digits rounded half
// to even from the exact binary value, right-justified in 19 positions with 5 blanks after,
// and true. False, with the field untouched, for any other value and for a magnitude whose
// first 15 digits are all 9 (which may round into a new digit or change the form): the
// general road decides those.
bool format_fixed_field(double value, DoubleField& field);

}  // namespace jd
