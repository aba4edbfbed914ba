// The run-time's end-of-run work: every unit that the run connected is closed.
#pragma once

#include <cstdint>

namespace jd {

// The work that closes the connected units: done by the units' own room, which also reports
// a unit that cannot be closed (a severe report that ends the process). The units lie above the
// run-time, so they name this work when they connect a unit: the run-time's one call up into
// them. The main thread's ending closes every unit; a console event's ending, beside a main
// thread that may be in the middle of a statement, closes the units as
// console/collected_records.h says.
struct UnitsClosers {
  void (*on_main_thread)() = nullptr;
  void (*beside_main_thread)() = nullptr;
};

// Sets the units-connected flag, naming the work that closes the units at the end of the run.
// The units call it whenever they connect one.
void note_units_connected(UnitsClosers closers);

bool units_connected();

// Clears the units-connected flag without closing anything (a harness that forgets its units).
void forget_units_connected();

// The floating-point summary (nothing to write in this program), the units' closing work when
// the units-connected flag is set, then ExceptionReportState is released. The flag is cleared
// first, in one step, so a later call finds nothing to do. This begins the ending of the
// process, which the calling thread means to end with `status`: when another thread began one
// first, that thread does the work and this call does nothing.
void close_all_units(std::uint32_t status);

// The same for the ending of a console event, on its own thread (or, when that thread could
// not be started, in the handler of the event's signal).
void close_all_units_beside_main_thread(std::uint32_t status);

}  // namespace jd
