#include "console/report_io_failure.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/output_record.h"
#include "console/unit_table.h"
#include "platform/files/handle.h"
#include "platform/files/open_by_name.h"
#include "runtime/report_condition.h"
#include "runtime/system_message_line.h"

namespace jd {
namespace {

// The output unit's terminal line, when it is the standard error, may owe a line end.
void write_owed_line_end_on_error_handle() {
  platform::Handle error_handle = platform::standard_handle(platform::StandardStream::Error);
  UnitBlock* unit = find_unit(kDefaultOutputUnit);
  if (unit == nullptr || !unit->connected || !unit->owed_line_end) return;
  if (unit->handle != error_handle || error_handle == platform::kNoHandle) return;
  unit->owed_line_end = false;
  if (!write_owed_line_end(*unit))
    write_system_message_line(static_cast<int>(unit->last_system_error));
}

void discard_unit(UnitBlock& unit) {
  // Made anew, their buffers freed (a unit is discarded before it is published, so no other
  // thread looks at its fields).
  std::destroy_at(&unit.input);
  // The fields hold atomics and so cannot be assigned; a fresh object has to be built in place.
  std::construct_at(&unit.input);
  std::destroy_at(&unit.output);
  std::construct_at(&unit.output);
  unit.file_name.clear();
  // Only a handle opened by name is closed; a standard handle belongs to the whole process.
  if (unit.opened_by_name && unit.handle != platform::kNoHandle &&
      !platform::is_standard_handle(unit.handle))
    platform::close_handle(unit.handle, nullptr);
  unit.handle = platform::kNoHandle;
  unit.opened_by_name = false;
  unit.connected = false;
  unit.in_use = false;
}

void apply_disposition(Disposition disposition, UnitBlock& unit) {
  switch (disposition) {
    case Disposition::Nothing: break;
    case Disposition::ReleaseStatement: unit.in_use = false; break;
    case Disposition::DiscardUnit: discard_unit(unit); break;
  }
}

}  // namespace

std::string_view report_file_name(const UnitBlock& unit) {
  return unit.file_name.empty() ? kUnnamedUnitFileName : std::string_view(unit.file_name);
}

int report_io_failure(Disposition disposition, RuntimeCondition value, UnitBlock& unit) {
  bool keeps_name =
      disposition == Disposition::Nothing || disposition == Disposition::ReleaseStatement;
  // A unit that is discarded loses its name before the report shows it.
  std::string taken_name;
  if (!keeps_name) taken_name = std::move(unit.file_name);

  write_owed_line_end_on_error_handle();
  if (unit.last_system_error != 0) {
    hold_system_message_line(static_cast<int>(unit.last_system_error));
    unit.last_system_error = 0;
  }
  apply_disposition(disposition, unit);

  std::string_view name = keeps_name           ? report_file_name(unit)
                          : taken_name.empty() ? kUnnamedUnitFileName
                                               : std::string_view(taken_name);
  report_condition(value, {unit.number, name});
  return condition_number(value);
}

int report_failure_without_unit(RuntimeCondition value, std::int32_t unit_number) {
  report_condition(value, {unit_number, kNoUnitBlockFileName});
  return condition_number(value);
}

}  // namespace jd
