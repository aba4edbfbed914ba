// Records of the default input unit: lines ending at LF, read from its handle.
#pragma once

#include <cstddef>

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

inline constexpr std::size_t kInitialRecordBufferSize = 8192;

// Gives a newly connected input unit its 8192-byte record buffer, empty, without
// read-ahead; condition 41 when the memory cannot be obtained.
RuntimeCondition begin_input_records(UnitBlock& unit);

// Makes the next record current and puts the current position at its start: from the
// read-ahead when that holds a whole line, otherwise by reading the handle (one byte a
// call on redirected standard input, all the free buffer space a call otherwise; on a
// terminal, the line as the user edits it and its LF count as one such read). One CR
// before the LF is dropped; a record of exactly control-Z is the end of the file.
// Gives back the condition of a failure: 22, 24, 38 or 39.
RuntimeCondition read_record(UnitBlock& unit);

}  // namespace jd
