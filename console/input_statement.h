// Free-form input statements on the default input unit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/unit_block.h"

namespace jd {

enum class ItemKind { Integer, Single, Double, Text };

struct InputItem {
  ItemKind kind = ItemKind::Integer;
  void* address = nullptr;
  std::size_t length = 0;  // for a text item, its length in bytes

  static InputItem of(std::int32_t& v) { return {ItemKind::Integer, &v, sizeof v}; }
  static InputItem of(float& v) { return {ItemKind::Single, &v, sizeof v}; }
  static InputItem of(double& v) { return {ItemKind::Double, &v, sizeof v}; }
  static InputItem of_text(char* bytes, std::size_t length) {
    return {ItemKind::Text, bytes, length};
  }
};

// The statement's own context; the caller marks it empty before each statement.
struct InputContext {
  UnitBlock* unit = nullptr;
};

// Runs one input statement: one value from the unit's next record(s) into the item, or the
// item left unchanged by a null value or a slash. A failure is reported and ends the process.
void read_free_form(InputContext& context, std::int32_t unit_number, const InputItem& item);

}  // namespace jd
