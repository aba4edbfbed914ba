/*
 * Writes the system's message for a failed statement, then reports the condition; the unit is
 * released before the report, which may not return.
 */
#include "runtime/report_io_failure.h"

#include <string>

#include "platform/system_error.h"
#include "runtime/error_stream.h"
#include "runtime/report_condition.h"

namespace jd {

int report_io_failure(Disposition disposition, RuntimeCondition value, UnitBlock& unit) {
  // A local string, because the report only refers to its characters.
  std::string name = unit.file_name.empty() ? std::string("\"Unknown\"") : unit.file_name;
  if (unit.last_system_error != 0) {
    std::string text = platform::system_message_text(static_cast<int>(unit.last_system_error));
    write_error_stream("forrtl: " + text);
    unit.last_system_error = 0;
  }
  if (disposition == Disposition::ReleaseStatement) unit.in_use = false;
  report_condition(value, {unit.number, name});
  return condition_number(value);
}

}  // namespace jd
