#include "console/close_unit.h"

#include <chrono>

#include "console/collected_records.h"
#include "console/output_record.h"
#include "console/report_io_failure.h"
#include "console/unit_table.h"
#include "console/whole_records.h"
#include "platform/files/file_io.h"
#include "platform/files/file_position.h"
#include "platform/files/open_by_name.h"
#include "platform/process/protocol_pause.h"
#include "runtime/report_condition.h"

namespace jd {
namespace {

bool on_standard_input(const UnitBlock& unit) {
  return !unit.opened_by_name &&
         unit.handle == platform::standard_handle(platform::StandardStream::Input);
}

// How long a console event's ending waits for collected records that the main thread is
// writing: a main thread blocked in that write must not keep the process from ending.
constexpr auto kRecordsWait = std::chrono::milliseconds(500);

// Bytes read beyond the current record go back into the standard input for whoever reads next.
RuntimeCondition give_back_read_ahead(UnitBlock& unit, int* error) {
  std::size_t count = unit.input.read_ahead_count;
  if (count == 0 || !on_standard_input(unit)) return kNoCondition;
  if (!platform::move_position_back(unit.handle, count, error)) return condition::kCloseError;
  return kNoCondition;
}

// The event's ending writes the collected records it takes, and nothing else of the unit's: in
// whole records, within the ending's patience; what the file does not take in time is lost.
RuntimeCondition write_records_beside_main_thread(UnitBlock& unit,
                                                  std::chrono::steady_clock::time_point until) {
  OutputFields& out = unit.output;
  if (!take_records_for_ending(out, until)) return kNoCondition;
  platform::pause_at(platform::ProtocolStep::RecordsTaken);
  const std::size_t length = out.collected_length.load();
  if (length == 0) return kNoCondition;
  const std::size_t fitting = records_below_file_size_limit(unit, out.buffer.data(), length);
  platform::IoResult r = platform::write_lines_within(unit.handle, out.buffer.data(), fitting,
                                                      platform::kEndingPatienceMs);
  if (r.ok && fitting < length) return condition::kWriteError;  // at the file-size limit
  return r.ok || r.stuck ? kNoCondition : condition::kWriteError;
}

// A unit the end of the run could not close: its number and file name, and no system-message
// line.
void report_not_closed(RuntimeCondition failure, const UnitBlock& unit) {
  report_condition(failure, {unit.number, report_file_name(unit)});
}

}  // namespace

RuntimeCondition close_unit(UnitBlock& unit) {
  int error = 0;
  RuntimeCondition failure = unit.number == kDefaultInputUnit ? give_back_read_ahead(unit, &error)
                                                              : flush_collected_records(unit);
  if (failure == condition::kCloseError) unit.last_system_error = static_cast<std::uint32_t>(error);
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

void close_published_units_beside_main_thread() {
  const auto until = std::chrono::steady_clock::now() + kRecordsWait;
  for (UnitBlock* unit = next_published_unit(nullptr); unit; unit = next_published_unit(unit)) {
    int error = 0;
    RuntimeCondition failure = unit->number == kDefaultInputUnit
                                   ? give_back_read_ahead(*unit, &error)
                                   : write_records_beside_main_thread(*unit, until);
    if (failure != kNoCondition) report_not_closed(failure, *unit);
    // A handle opened by name stays open: the main thread may be reading or writing through
    // it, and the end of the process closes it.
  }
}

void close_connected_units() {
  for (UnitBlock* unit = next_connected_unit(nullptr); unit; unit = next_connected_unit(unit)) {
    RuntimeCondition failure = close_unit(*unit);
    if (failure != kNoCondition) report_not_closed(failure, *unit);
  }
}

}  // namespace jd
