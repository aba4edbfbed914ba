// The run's unit blocks, of the default input unit and the default output unit: created on a
// unit's first use and kept until the end of the run.
#pragma once

#include <cstdint>

#include "console/unit_block.h"

namespace jd {

// The unit block of a unit number, or nullptr when it has none yet (or is not a default unit).
UnitBlock* find_unit(std::int32_t number);

// The unit block of a default unit, created with every field zero on first use; nullptr
// when its memory cannot be obtained, and for any other unit number.
UnitBlock* obtain_unit(std::int32_t number);

// The connected unit with the lowest number above that of `after` (the lowest of all for
// nullptr), or nullptr when there is none: the connected units in increasing order of unit
// number. Obtains no memory, for the end of the run, which may run in a signal handler.
UnitBlock* next_connected_unit(const UnitBlock* after);

// For the console event's ending, beside the main thread: the same for the units whose
// connection is complete (published).
UnitBlock* next_published_unit(const UnitBlock* after);

// Publishes a unit whose connection is complete, and tells the end of the run that a unit is
// connected and how the units are closed.
void note_unit_connected(UnitBlock& unit);

// Forgets every unit (for tests that run several statements' worth of runs in one process).
void forget_all_units();

}  // namespace jd
