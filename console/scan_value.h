// Finding the value of an input statement in the records of the default input unit.
#pragma once

#include <cstddef>

#include "console/input_statement.h"
#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

inline constexpr std::size_t kValueBufferSize = 2050;
inline constexpr std::size_t kLongestText = kValueBufferSize - 1;  // a 2050th character is refused

// Makes sure the unit has its value buffer of kValueBufferSize bytes: the first statement
// obtains it, the later ones find it. Condition 41 when it cannot be obtained.
RuntimeCondition obtain_value_buffer(InputFields& in);

// Moves the current position to the next value (reading records as needed), classifies
// it for an item of `kind`, collects a text into the value buffer and takes a repeat
// count. A failure becomes the pending condition of the unit's ValueScan.
void scan_value(UnitBlock& unit, ItemKind kind);

// The rest of a complex constant after the number that followed an opening parenthesis:
// blanks, tabs and record ends, a comma, then directly a plain number (sign, digits,
// point with digits, exponent letter with digits) and the closing parenthesis.
// Condition 59 for anything else; an end of the file or a failing read while looking for
// the comma gives its own condition.
RuntimeCondition scan_complex_rest(UnitBlock& unit);

}  // namespace jd
