#include "console/output_record.h"

#include <algorithm>
#include <cstddef>

#include "console/collected_records.h"
#include "console/whole_records.h"
#include "platform/files/file_io.h"
#include "platform/files/file_position.h"
#include "platform/files/file_size_limit.h"
#include "platform/process/process_ending.h"
#include "platform/process/protocol_pause.h"
#include "platform/signals/console_event_state.h"

namespace jd {
namespace {

using SystemWrite = platform::IoResult (*)(platform::Handle, const void*, std::size_t);

// Records written by `write`; a failure keeps the system's code as the unit's last system
// error. A file at the process's file-size limit takes the whole records that fit below it, and
// the write fails there as the system fails one that would pass the limit.
RuntimeCondition write_by(SystemWrite write, UnitBlock& unit, const char* bytes, std::size_t size) {
  const std::size_t fitting = records_below_file_size_limit(unit, bytes, size);
  platform::IoResult r = write(unit.handle, bytes, fitting);
  if (r.ok && fitting < size) r = platform::refused_at_file_size_limit(fitting);
  if (r.ok) return kNoCondition;
  // A terminal that hung up fails the write; the window-CLOSE event then ends the run.
  platform::await_console_event_ending(unit.handle);
  unit.last_system_error = static_cast<std::uint32_t>(r.error);
  return condition::kWriteError;
}

// One record, in one system write: a pipe takes a record (far shorter than a whole write) whole.
RuntimeCondition write_through(UnitBlock& unit, const char* bytes, std::size_t size) {
  return write_by(platform::write_all, unit, bytes, size);
}

// The collected records: one write to a regular file, whole records in pieces elsewhere. The
// file type the unit was connected with decides, without asking the system at every block.
RuntimeCondition write_records(UnitBlock& unit, const char* bytes, std::size_t size) {
  switch (unit.file_type) {
    case platform::FileType::Disk: return write_by(platform::write_all, unit, bytes, size);
    case platform::FileType::Character:
    case platform::FileType::Pipe: return write_by(platform::write_line_pieces, unit, bytes, size);
    case platform::FileType::Unknown: break;
  }
  return write_by(platform::write_lines, unit, bytes, size);
}

// A file that the run writes ends with this run's output: cut once, after the first record.
RuntimeCondition cut_after_first_record(UnitBlock& unit) {
  if (!unit.output.cut_after_first_record) return kNoCondition;
  unit.output.cut_after_first_record = false;
  int error = 0;
  if (platform::cut_file_here(unit.handle, &error)) return kNoCondition;
  unit.last_system_error = static_cast<std::uint32_t>(error);
  return condition::kWriteError;
}

}  // namespace

RuntimeCondition end_record(UnitBlock& unit) {
  OutputFields& out = unit.output;
  const std::size_t end_of_characters = out.position;
  out.buffer[out.position++] = '\r';
  out.buffer[out.position++] = '\n';
  RuntimeCondition result = kNoCondition;
  if (!out.buffered) {
    result =
        write_through(unit, out.buffer.data() + out.record_start, out.position - out.record_start);
    out.record_start = out.position = 0;
  } else {
    platform::pause_at(platform::ProtocolStep::RecordPlaced);
    // The record is published with a release store: its bytes are in the buffer before the
    // ending can see the length that takes them in. The holder's exchange before every write
    // of the collected records orders the rest.
    out.record_start = out.position;
    out.collected_length.store(out.position, std::memory_order_release);
    // The record stays while more than two of the longest records, CR LF included (268
    // bytes), fit behind the end of its characters.
    const std::size_t room_after = out.buffer.size() - end_of_characters;
    const std::size_t longest_record = static_cast<std::size_t>(out.maximum_record_length) + 2;
    if (room_after <= 2 * longest_record) result = flush_collected_records(unit);
  }
  if (result != kNoCondition) return result;
  return cut_after_first_record(unit);
}

RuntimeCondition flush_collected_records(UnitBlock& unit) {
  OutputFields& out = unit.output;
  if (out.collected_length.load() == 0) return kNoCondition;
  switch (hold_records_on_main_thread(out)) {
    case MainHold::Held: platform::pause_at(platform::ProtocolStep::RecordsHeld); break;
    case MainHold::BeingWritten: return kNoCondition;  // by the write a fault interrupted
    case MainHold::TakenByEnding: platform::leave_ending_to_its_owner();
  }
  // The records leave the buffer even when the write fails: they are never written twice.
  RuntimeCondition result = write_records(unit, out.buffer.data(), out.collected_length.load());
  // A record still being built moves to the start of the buffer.
  const auto building_start = out.buffer.begin() + static_cast<std::ptrdiff_t>(out.record_start);
  const auto building_end = out.buffer.begin() + static_cast<std::ptrdiff_t>(out.position);
  std::copy(building_start, building_end, out.buffer.begin());
  out.position -= out.record_start;
  out.record_start = 0;
  out.collected_length.store(0);
  platform::pause_at(platform::ProtocolStep::LengthCleared);
  release_records_on_main_thread(out);
  return result;
}

bool write_owed_line_end(UnitBlock& unit) {
  if (flush_collected_records(unit) != kNoCondition) return false;
  return write_through(unit, "\n", 1) == kNoCondition;
}

}  // namespace jd
