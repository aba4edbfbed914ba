// The run's unit blocks, created on a unit's first use and kept until the end of the run.
#pragma once

#include <cstdint>

#include "console/unit_block.h"

namespace jd {

// The unit block of a unit number, or nullptr when it has none yet.
UnitBlock* find_unit(std::int32_t number);

// The unit block of a unit number, created with every field zero on first use;
// nullptr when its memory cannot be obtained.
UnitBlock* obtain_unit(std::int32_t number);

// The connected unit with the lowest number above that of `after` (the lowest of all for
// nullptr), or nullptr when there is none: the connected units in increasing order of unit
// number. Obtains no memory, for the end of the run, which may run in a signal handler.
UnitBlock* next_connected_unit(const UnitBlock* after);

// Tells the end of the run that a unit is connected, and how the units are closed.
void note_unit_connected();

// Forgets every unit (for tests that run several statements' worth of runs in one process).
void forget_all_units();

}  // namespace jd
