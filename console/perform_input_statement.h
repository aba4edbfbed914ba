// The work of one input statement on a connected input unit, without its report.
#pragma once

#include "console/input_statement.h"
#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// Clears the unit's ValueScan, reads the statement's first record (dropping what was left
// of the previous one; the read-ahead stays), makes sure the unit has its value buffer
// (condition 41 when the first statement cannot obtain it), finds the value and stores it
// into the item. Gives back the condition that the statement raises, or none.
RuntimeCondition perform_input_statement(UnitBlock& unit, const InputItem& item);

// The general road alone: the scanner finds the value from the current position on (reading
// further records as needed) and it is stored into the item. The quick road's tests hold it
// to these results.
RuntimeCondition scan_and_store_value(UnitBlock& unit, const InputItem& item);

}  // namespace jd
