// Free-form output statements on the default output unit.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/unit_block.h"
#include "runtime/runtime_condition.h"

namespace jd {

struct OutputItem {
  enum class Kind { Text, Double };
  Kind kind = Kind::Text;
  std::string_view text;  // copied as it is, trailing blanks included
  double value = 0.0;

  static OutputItem of_text(std::string_view t) { return {Kind::Text, t, 0.0}; }
  static OutputItem of_double(double v) { return {Kind::Double, {}, v}; }
};

// The statement's own context; the caller marks it empty before each statement.
struct OutputContext {
  UnitBlock* unit = nullptr;
  RuntimeCondition pending = kNoCondition;
};

// Begins an output statement on the unit (connecting it on first use) and places its
// first item; the statement ends with this item unless more_follow is set.
void write_free_form(OutputContext& context, std::int32_t unit_number, const OutputItem& item,
                     bool more_follow);

// Places a further item of the statement that the context holds.
void write_next_item(OutputContext& context, const OutputItem& item, bool more_follow);

}  // namespace jd
