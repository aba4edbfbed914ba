// Reporting the failure of a reading or writing statement on a unit.
#pragma once

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// What becomes of the unit before the report.
enum class Disposition {
  Nothing = 0,
  ReleaseStatement = 1,  // the statement's hold on the unit is released
  DiscardUnit = 2,       // buffers and name discarded, handle closed, number kept
  CloseUnit = 3,
};

// Writes the system-message line for the unit's last system error (if any), applies the
// disposition and reports the condition with the unit's number and file name. Returns the
// condition number when the report returns (never, for a severe condition, outside
// debugger mode).
int report_io_failure(Disposition disposition, RuntimeCondition value, UnitBlock& unit);

}  // namespace jd
