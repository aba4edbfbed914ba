// Connecting the default input unit on its first use.
#pragma once

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// Connects to the file or device that FOR_READ names, or else to the standard input
// under the name "CONIN$" (opened by name when the standard input is not open); gives
// the unit its record buffer and marks it connected. Gives back the condition of a
// failed connection; the unit's file name and last system error are set for its report.
RuntimeCondition connect_default_input(UnitBlock& unit);

}  // namespace jd
