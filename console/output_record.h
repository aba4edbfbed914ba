// Records of an output unit: how they are ended and handed to the device.
#pragma once

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// Ends the record being built: its characters and CR LF go to the device with one write,
// or stay collected in buffered mode while more than 268 bytes remain in the buffer.
RuntimeCondition end_record(UnitBlock& unit);

// Writes every collected record with one write and empties the buffer; a record still
// being built stays. A failed write keeps the system's code as the unit's last system error.
RuntimeCondition flush_collected_records(UnitBlock& unit);

// Writes any collected records, then a single LF, at once; false when a write failed, the
// system's code then being the unit's last system error.
bool write_owed_line_end(UnitBlock& unit);

}  // namespace jd
