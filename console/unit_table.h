// The run's unit blocks, created on a unit's first use and kept until the end of the run.
#pragma once

#include <cstdint>
#include <vector>

#include "console/unit_block.h"

namespace jd {

// The unit block of a unit number, or nullptr when it has none yet.
UnitBlock* find_unit(std::int32_t number);

// The unit block of a unit number, created with every field zero on first use;
// nullptr when its memory cannot be obtained.
UnitBlock* obtain_unit(std::int32_t number);

// The connected units in increasing order of unit number.
std::vector<UnitBlock*> connected_units();

// Set when the run-time connects any unit; close_all_units works only while it is set.
bool units_connected();
void set_units_connected(bool connected);
// Clears the flag and gives back whether it was set, in one step: of two threads that end the
// run at once, only one finds it set.
bool take_units_connected();

// Forgets every unit (for tests that run several statements' worth of runs in one process).
void forget_all_units();

}  // namespace jd
