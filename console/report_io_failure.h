// Reporting the failure of a reading or writing statement on a unit.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// What becomes of the unit before the report.
enum class Disposition {
  Nothing = 0,
  ReleaseStatement = 1,  // the statement's hold on the unit is released
  DiscardUnit = 2,       // buffers and name discarded, handle closed, number kept
};

// The file name a report shows for a unit that has no name.
inline constexpr std::string_view kUnnamedUnitFileName = "\"Unknown\"";
// The file name a report shows when the statement could not obtain its unit at all.
inline constexpr std::string_view kNoUnitBlockFileName = "unknown";

// The file name a report shows for the unit: its own, or kUnnamedUnitFileName.
std::string_view report_file_name(const UnitBlock& unit);

// Writes the owed line end of a unit on the standard error handle, then the system-message
// line for the unit's last system error (if any, clearing it), applies the disposition and
// reports the condition with the unit's number and file name. Returns the condition number
// when the report returns (never, for a severe condition, outside debugger mode).
int report_io_failure(Disposition disposition, RuntimeCondition value, UnitBlock& unit);

// The same report for a statement that could not obtain its unit block: the unit number it
// asked for and the file name "unknown", with no system-message line.
int report_failure_without_unit(RuntimeCondition value, std::int32_t unit_number);

}  // namespace jd
