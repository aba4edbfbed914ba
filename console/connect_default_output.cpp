#include "console/connect_default_output.h"

#include <new>

#include "console/connect_by_name.h"
#include "console/unit_table.h"
#include "platform/process/environment.h"
#include "runtime/environment_switch.h"

namespace jd {
namespace {

constexpr std::string_view kConsoleOutput = "CONOUT$";

}  // namespace

OutputSettings output_settings_from_environment() {
  return {platform::environment_value("FOR_PRINT"), environment_switch("FORT_BUFFERED")};
}

RuntimeCondition connect_output_unit(UnitBlock& unit, const OutputSettings& settings) {
  Connection c = settings.for_print
                     ? connect_by_name(*settings.for_print, platform::Direction::Output)
                     : connect_console(platform::StandardStream::Output, kConsoleOutput);
  if (RuntimeCondition failure = adopt_connection(unit, c); failure != kNoCondition) return failure;

  OutputFields& out = unit.output;
  out.buffered = settings.buffered;
  out.cut_after_first_record = unit.file_type == platform::FileType::Disk;
  out.maximum_record_length = kOutputMaximumRecordLength;
  out.line_length = kOutputLineLength;
  try {
    out.buffer.assign(kOutputBufferSize, ' ');
  } catch (const std::bad_alloc&) {
    return condition::kNoMemory;
  }
  out.record_start = out.position = out.collected_length = 0;
  unit.connected = true;
  note_unit_connected(unit);
  return kNoCondition;
}

RuntimeCondition connect_default_output(UnitBlock& unit) {
  return connect_output_unit(unit, output_settings_from_environment());
}

}  // namespace jd
