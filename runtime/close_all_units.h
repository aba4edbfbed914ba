// The run-time's end-of-run work: every unit that the run connected is closed.
#pragma once

namespace jd {

// Closes the connected units once per process, in increasing order of unit number.
void close_all_units();

}  // namespace jd
