#include "runtime/close_all_units.h"

#include "console/close_unit.h"
#include "console/unit_table.h"
#include "runtime/report_condition.h"

namespace jd {

void close_all_units() {
  if (!units_connected()) return;
  set_units_connected(false);
  for (UnitBlock* unit : connected_units()) {
    RuntimeCondition failure = close_unit(*unit);
    if (failure != kNoCondition) report_condition(failure, {unit->number, unit->file_name});
  }
}

}  // namespace jd
