#include "console/read_record.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "console/output_record.h"
#include "console/unit_table.h"
#include "platform/files/file_io.h"
#include "platform/files/file_type.h"
#include "platform/files/name_match.h"
#include "platform/files/system_error.h"
#include "platform/signals/console_event_state.h"
#include "platform/terminal/terminal_input.h"

namespace jd {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kControlZ = 0x1A;

bool on_standard_input(const UnitBlock& unit) {
  return unit.handle == platform::standard_handle(platform::StandardStream::Input);
}

// The console input shares the terminal state of the console output: a line end that the
// output owes is written before the read.
RuntimeCondition write_owed_line_end_first(const UnitBlock& unit) {
  if (unit.file_type != platform::FileType::Character) return kNoCondition;
  if (!platform::same_name(unit.file_name, "CONIN$")) return kNoCondition;
  UnitBlock* output = find_unit(kDefaultOutputUnit);
  if (output == nullptr || !output->connected || !output->owed_line_end) return kNoCondition;
  if (!platform::same_name(output->file_name, "CONOUT$")) return kNoCondition;
  output->owed_line_end = false;
  return write_owed_line_end(*output) ? kNoCondition : condition::kWriteError;
}

// The record is [0, end); what follows its LF becomes the read-ahead.
void end_record_at(InputFields& in, std::size_t end, std::size_t filled) {
  in.record_start = 0;
  in.record_end = end;
  std::size_t next = end < filled ? end + 1 : filled;  // past the LF, when there is one
  in.read_ahead_start = next;
  in.read_ahead_count = filled - next;
}

// The first LF among `count` bytes, or nullptr. An answer is a few bytes long (and a pipe
// brings one byte a read): its LF is looked for in place first, the rest of a long read with
// memchr.
const char* first_line_feed(const char* bytes, std::size_t count) {
  constexpr std::size_t kLookedAtInPlace = 16;
  const std::size_t in_place = count < kLookedAtInPlace ? count : kLookedAtInPlace;
  for (std::size_t i = 0; i < in_place; ++i)
    if (bytes[i] == kLineFeed) return bytes + i;
  if (count == in_place) return nullptr;
  return static_cast<const char*>(std::memchr(bytes + in_place, kLineFeed, count - in_place));
}

bool take_record_from_read_ahead(InputFields& in) {
  const char* start = in.record.data() + in.read_ahead_start;
  const char* lf = first_line_feed(start, in.read_ahead_count.load(std::memory_order_relaxed));
  if (lf == nullptr) return false;
  std::size_t length = static_cast<std::size_t>(lf - start);
  in.record_start = in.read_ahead_start;
  in.record_end = in.record_start + length;
  in.read_ahead_start += length + 1;
  // Only this thread changes the count; the ending beside it reads it. A release store is
  // what it needs: a read-modify-write with a full barrier at every record buys nothing, and
  // the count is stored with one again before the next read from the handle.
  in.read_ahead_count.store(in.read_ahead_count.load(std::memory_order_relaxed) - (length + 1),
                            std::memory_order_release);
  return true;
}

bool double_record_buffer(std::vector<char>& record) {
  try {
    record.resize(record.empty() ? kInitialRecordBufferSize : record.size() * 2);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// A 0-byte read. Bytes of this record that have already arrived end it as if an LF had
// followed; otherwise it is the end of the file, which on a pipe (the standard input, or a
// FIFO that FOR_READ names) means that its writer has gone.
RuntimeCondition end_of_input(UnitBlock& unit, std::size_t filled) {
  if (filled > 0) {
    end_record_at(unit.input, filled, filled);
    return kNoCondition;
  }
  if (unit.file_type == platform::FileType::Pipe)
    unit.last_system_error = static_cast<std::uint32_t>(platform::broken_pipe_code());
  return condition::kEndOfFile;
}

// Reads until an LF has arrived; the read-ahead (which holds none) starts the record. Kept
// out of line: most records come from the read-ahead, and their road carries none of this.
[[gnu::noinline]] RuntimeCondition read_line(UnitBlock& unit) {
  InputFields& in = unit.input;
  // The reading mode follows the descriptor: the standard input (FOR_READ=CONIN$ included)
  // is read a byte at a time unless it is a terminal, so nothing beyond the record is taken.
  const bool byte_at_a_time =
      on_standard_input(unit) && unit.file_type != platform::FileType::Character;
  // Only a character device may be a terminal whose lines are edited.
  const bool typed = unit.file_type == platform::FileType::Character;
  std::memmove(in.record.data(), in.record.data() + in.read_ahead_start, in.read_ahead_count);
  std::size_t filled = in.read_ahead_count;
  in.read_ahead_start = in.read_ahead_count = 0;
  in.record_start = in.record_end = in.position = 0;
  for (;;) {
    if (filled == in.record.size() && !double_record_buffer(in.record))
      return condition::kInputRecordTooLong;
    std::size_t ask = byte_at_a_time ? 1 : in.record.size() - filled;
    char* into = in.record.data() + filled;
    platform::IoResult got = typed ? platform::read_next_bytes(unit.handle, into, ask)
                                   : platform::read_from(unit.handle, into, ask);
    // A console event (the terminal hanging up) ends the process on its own thread.
    got = platform::settle_aborted_read(unit.handle, unit.file_type, got);
    if (!got.ok) {
      unit.last_system_error = static_cast<std::uint32_t>(got.error);
      return platform::read_failure_is_end_of_file(got.error, on_standard_input(unit))
                 ? condition::kEndOfFile
                 : condition::kReadError;
    }
    if (got.count == 0) return end_of_input(unit, filled);
    const std::size_t arrived = filled;
    filled += got.count;
    if (got.count < ask && in.record[filled - 1] != kLineFeed) in.record[filled++] = kLineFeed;
    const char* lf = first_line_feed(in.record.data() + arrived, filled - arrived);
    if (lf != nullptr) {
      end_record_at(in, static_cast<std::size_t>(lf - in.record.data()), filled);
      return kNoCondition;
    }
  }
}

}  // namespace

RuntimeCondition begin_input_records(UnitBlock& unit) {
  InputFields& in = unit.input;
  try {
    in.record.assign(kInitialRecordBufferSize, '\0');
  } catch (const std::bad_alloc&) {
    return condition::kNoMemory;
  }
  in.record_start = in.record_end = in.position = 0;
  in.read_ahead_start = in.read_ahead_count = 0;
  return kNoCondition;
}

RuntimeCondition read_record(UnitBlock& unit) {
  if (RuntimeCondition owed = write_owed_line_end_first(unit); owed != kNoCondition) return owed;
  InputFields& in = unit.input;
  if (!take_record_from_read_ahead(in)) {
    if (RuntimeCondition failure = read_line(unit); failure != kNoCondition) return failure;
  }
  if (in.record_end > in.record_start && in.record[in.record_end - 1] == kCarriageReturn)
    --in.record_end;
  in.position = in.record_start;
  if (in.record_end - in.record_start == 1 && in.record[in.record_start] == kControlZ)
    return condition::kEndOfFile;
  return kNoCondition;
}

}  // namespace jd
