// Closing one connected unit at the end of the run.
#pragma once

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// Input unit on the standard input: read-ahead is pushed back into the input (condition 28
// when the system refuses). Output unit: collected records are written. A unit opened by
// name has its handle closed; standard handles stay open.
RuntimeCondition close_unit(UnitBlock& unit);

// The units' part of the end of the run: closes each connected unit in increasing order of
// unit number. A unit that cannot be closed is reported with the condition its close gave and
// its number and file name, without a system-message line; that severe report ends the
// process, and the units after it stay as they are.
void close_connected_units();

// The same at the ending of a console event, beside a main thread that is neither stopped
// nor waited for: each published unit gives back its read-ahead, writes the collected records
// it can take from the main thread within a bounded wait (console/collected_records.h). No
// field that the main thread may still use is changed, and no handle is closed.
void close_published_units_beside_main_thread();

}  // namespace jd
