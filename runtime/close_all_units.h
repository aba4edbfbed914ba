// The run-time's end-of-run work: every unit that the run connected is closed.
#pragma once

namespace jd {

// Closes the connected units in increasing order of unit number, then releases
// ExceptionReportState. Does its work at most once per process: the units-connected flag is
// cleared first, so a later call (or one from another thread) finds nothing to do. A unit
// that cannot be closed is reported with the condition its close gave, which ends the process.
void close_all_units();

}  // namespace jd
