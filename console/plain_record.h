// The quick road of an input statement, taken before the general scanner
// (console/scan_value.h) for a record that holds one plain value and nothing else.
#pragma once

#include "console/input_statement.h"
#include "console/unit_block.h"

namespace jd {

// When the unit's current record, from its start to its end, is exactly
//   - for an integer, single or double item: an optional sign, then 1 to 18 digits with at
//     most one point among them, a digit first; for an integer no point and a value in the
//     32-bit range; for a single at most 7 digits behind the point and the digits together,
//     as one integer, at most 2^24 (16777216); for a double at most 2^53, and a point only
//     on a processor whose double division rounds once (not the x87 unit);
//   - for a text item: 1 to 64 characters, none of them a blank, tab, LF, comma, slash, NUL,
//     apostrophe, quotation mark or asterisk;
// stores the value into the item exactly as the scanner and the conversions would (the
// same bits, +0 for any zero), leaves the unit's ValueScan and current position where they
// would, and gives back true. Otherwise, and for a real with a point while the rounding
// direction is not to nearest, changes nothing and gives back false: the general road
// takes the statement.
bool store_plain_record(UnitBlock& unit, const InputItem& item);

}  // namespace jd
