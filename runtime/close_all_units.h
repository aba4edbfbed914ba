// The run-time's end-of-run work: every unit that the run connected is closed.
#pragma once

namespace jd {

// The work that closes the connected units: done by the units' own room, which also reports
// a unit that cannot be closed (a severe report that ends the process).
using UnitsCloser = void (*)();

// Sets the units-connected flag, naming the work that closes the units at the end of the run.
// The units call it whenever they connect one.
void note_units_connected(UnitsCloser close_units);

bool units_connected();

// Clears the units-connected flag without closing anything (a harness that forgets its units).
void forget_units_connected();

// The floating-point summary (nothing to write in this program), the units' closing work when
// the units-connected flag is set, then ExceptionReportState is released. The flag is cleared
// first, in one step, so a later call finds nothing to do. This begins the ending of the
// process: when another thread began one first, that thread does the work and this call does
// nothing.
void close_all_units();

}  // namespace jd
