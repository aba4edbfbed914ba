// Laying the items of a free-form output statement out in records.
#pragma once

#include <string_view>

#include "console/output_statement.h"
#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// A new record: no character yet, the leading blank pending, every position of the line free.
void begin_record(UnitBlock& unit);

// Places an item in the record being built, ending records that it fills. The condition
// is that of a record that could not be written; the item is then not placed further.
RuntimeCondition place_text(UnitBlock& unit, std::string_view text);
RuntimeCondition place_double(UnitBlock& unit, double value);
RuntimeCondition place_item(UnitBlock& unit, const OutputItem& item);

// The quick road of a statement of one text: a new record begun and, when the text is
// shorter than the line, the text put straight in behind its leading blank, leaving the
// record as begin_record and place_text would; true. False for a longer text, with the
// record begun and nothing placed.
bool begin_text_record(UnitBlock& unit, std::string_view text);

// The statement's last record: a record that holds nothing gets its leading blank, then ends.
RuntimeCondition end_last_record(UnitBlock& unit);

}  // namespace jd
