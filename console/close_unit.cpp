#include "console/close_unit.h"

#include "console/output_record.h"
#include "console/report_io_failure.h"
#include "console/unit_table.h"
#include "platform/file_position.h"
#include "platform/open_by_name.h"
#include "runtime/report_condition.h"

namespace jd {
namespace {

bool on_standard_input(const UnitBlock& unit) {
  return !unit.opened_by_name &&
         unit.handle == platform::standard_handle(platform::StandardStream::Input);
}

// Bytes read beyond the current record go back into the standard input for whoever reads next.
RuntimeCondition give_back_read_ahead(UnitBlock& unit) {
  std::size_t count = unit.input.read_ahead_count;
  if (count == 0 || !on_standard_input(unit)) return kNoCondition;
  int error = 0;
  if (!platform::move_position_back(unit.handle, count, &error)) {
    unit.last_system_error = static_cast<std::uint32_t>(error);
    return condition::kCloseError;
  }
  unit.input.read_ahead_count = 0;
  return kNoCondition;
}

}  // namespace

RuntimeCondition close_unit(UnitBlock& unit) {
  RuntimeCondition failure =
      unit.number == kDefaultInputUnit ? give_back_read_ahead(unit) : flush_collected_records(unit);
  if (failure != kNoCondition) return failure;
  if (unit.opened_by_name) {
    platform::close_handle(unit.handle, nullptr);
    unit.handle = platform::kNoHandle;
    unit.opened_by_name = false;
  }
  unit.input.read_ahead_count = 0;
  unit.connected = false;
  return kNoCondition;
}

void close_connected_units() {
  for (UnitBlock* unit = next_connected_unit(nullptr); unit; unit = next_connected_unit(unit)) {
    RuntimeCondition failure = close_unit(*unit);
    if (failure != kNoCondition) report_condition(failure, {unit->number, report_file_name(*unit)});
  }
}

}  // namespace jd
