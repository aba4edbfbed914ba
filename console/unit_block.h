// The state of one console unit: the default input unit (-4) or the default output unit (-1).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_type.h"
#include "platform/files/handle.h"
#include "runtime/runtime_condition.h"

namespace jd {

inline constexpr std::int32_t kDefaultInputUnit = -4;
inline constexpr std::int32_t kDefaultOutputUnit = -1;
inline constexpr std::size_t kFileNameCapacity = 256;

enum class RecordsHolder : std::uint8_t { Nobody, MainThread, Ending };
enum class PreviousItem { None, Text, Number };

// The class of the value an input statement found.
enum class ValueClass {
  None,
  Null,
  Slash,
  Logical,
  Numeric,
  DelimitedText,
  UndelimitedText,
};

// The scan state of the input statement running on a unit; cleared at each statement.
struct ValueScan {
  std::int32_t repeat_count = 0;
  const char* value = nullptr;  // the value's characters: in the record, or the value buffer
  std::size_t value_length = 0;
  ValueClass value_class = ValueClass::None;
  bool integer_form = false;    // numeric, with neither a decimal point nor an exponent letter
  bool opened_complex = false;  // the value followed an opening parenthesis
  RuntimeCondition pending = kNoCondition;
};

// Fields of an input unit.
struct InputFields {
  std::vector<char> record;  // the record buffer: 8192 bytes at connection, doubling
  std::size_t record_start = 0;
  std::size_t record_end = 0;  // the current record is [record_start, record_end)
  std::size_t position = 0;    // where the scan for the next value goes on
  std::size_t read_ahead_start = 0;
  // Bytes beyond the current record, the next record's start. Read by the console event's
  // ending beside the main thread, which gives them back to the standard input.
  std::atomic<std::size_t> read_ahead_count = 0;
  // The value buffer of the statements: 2050 bytes that receive a text value, obtained by
  // the unit's first input statement and kept as long as the unit. Only the characters a
  // statement puts there are ever read, so it is neither cleared nor obtained again.
  std::unique_ptr<char[]> value_buffer;
  ValueScan scan;
};

// Fields of an output unit.
struct OutputFields {
  std::int32_t maximum_record_length = 132;
  std::uint16_t line_length = 80;
  std::vector<char> buffer;  // 8192 bytes: collected records, then the record being built
  std::size_t record_start = 0;
  std::size_t position = 0;
  // The collected records, [0, collected_length) of the buffer, and who holds them
  // (console/collected_records.h says how the two threads share them).
  std::atomic<std::size_t> collected_length = 0;
  std::atomic<RecordsHolder> records_holder = RecordsHolder::Nobody;
  int free_positions = 0;
  bool leading_blank_pending = false;
  PreviousItem previous_item = PreviousItem::None;
  bool buffered = false;
  bool cut_after_first_record = false;
};

struct UnitBlock {
  std::int32_t number = 0;
  std::string file_name;  // at most kFileNameCapacity characters
  platform::Handle handle = platform::kNoHandle;
  // The kind of file the handle is, asked once when the unit is connected: a descriptor's
  // type cannot change while it is open. The reading and writing rules consult this.
  platform::FileType file_type = platform::FileType::Unknown;
  std::uint32_t last_system_error = 0;  // the errno of the last failed system call, 0 when none
  bool connected = false;
  // Set, once every field of the connection is in place, for the console event's ending,
  // which closes only the units it finds published.
  std::atomic<bool> published = false;
  bool opened_by_name = false;  // a file or device named by the environment: closed at the end
  bool read_only = false;
  bool in_use = false;
  bool owed_line_end = false;
  InputFields input;
  OutputFields output;
};

}  // namespace jd
