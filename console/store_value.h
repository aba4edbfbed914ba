// Storing the value that an input statement found into its item.
#pragma once

#include "console/input_statement.h"
#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

// By the item's kind and the value's class: numbers through the integer or real
// conversion (a real for an integer item truncated to 32 bits), logical values as -1 or 0,
// texts assigned to a text item padded with blanks. A null value or a slash leaves the
// item unchanged. Condition 59 or 64 when the value does not suit the item; the item is
// then left unchanged.
RuntimeCondition store_value(const ValueScan& scan, const InputItem& item);

}  // namespace jd
