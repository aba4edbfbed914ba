#include "runtime/close_all_units.h"

#include "console/close_unit.h"
#include "console/unit_table.h"
#include "runtime/exception_report_state.h"
#include "runtime/report_condition.h"
#include "runtime/report_io_failure.h"

namespace jd {

void close_all_units() {
  // The run-time keeps no counts of floating-point exceptions here, so the end of the run
  // has no summary to write.
  if (!take_units_connected()) return;
  for (UnitBlock* unit : connected_units()) {
    RuntimeCondition failure = close_unit(*unit);
    // A severe condition ends the process in the report; the units after this one stay
    // as they are.
    if (failure != kNoCondition) report_condition(failure, {unit->number, report_file_name(*unit)});
  }
  release_exception_report_state();
}

}  // namespace jd
