// Closing one connected unit at the end of the run.
#pragma once

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// Input unit on the standard input: read-ahead is pushed back into the input (condition 28
// when the system refuses). Output unit: collected records are written. A unit opened by
// name has its handle closed; standard handles stay open.
RuntimeCondition close_unit(UnitBlock& unit);

}  // namespace jd
