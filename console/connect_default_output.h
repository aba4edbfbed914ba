// Connecting the default output unit on its first use.
#pragma once

#include <optional>
#include <string>

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

inline constexpr std::size_t kOutputBufferSize = 8192;
inline constexpr std::int32_t kOutputMaximumRecordLength = 132;
inline constexpr std::uint16_t kOutputLineLength = 80;

// What the environment says about the default output unit.
struct OutputSettings {
  std::optional<std::string> for_print;  // FOR_PRINT, when it is set
  bool buffered = false;                 // the FORT_BUFFERED switch
};

OutputSettings output_settings_from_environment();

// Connects the unit to the standard output ("CONOUT$") or to what FOR_PRINT names, and
// prepares its records. The condition of a failed connection leaves the unit's file name
// (and, for some failures, its last system error) set for the report.
RuntimeCondition connect_output_unit(UnitBlock& unit, const OutputSettings& settings);

// connect_output_unit with the settings of the environment.
RuntimeCondition connect_default_output(UnitBlock& unit);

}  // namespace jd
