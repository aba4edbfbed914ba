#include "console/store_value.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/integer_conversion.h"
#include "console/real_conversion.h"

namespace jd {
namespace {

template <typename T>
T& variable(const InputItem& item) {
  // The cast is unchecked: the address must point to a variable of the type that the item's kind
  // calls for.
  return *static_cast<T*>(item.address);
}

RuntimeCondition store_number(std::string_view value, bool integer_form, const InputItem& item) {
  switch (item.kind) {
    case ItemKind::Integer: {
      if (integer_form) return convert_integer(value, variable<std::int32_t>(item));
      // Converted into a local first, so a failure leaves the item alone. 2.9 stores 2, -2.9
      // stores -2, and 4294967297.0 keeps its low 32 bits, 1.
      double real = 0;
      if (RuntimeCondition failure = convert_double(value, real); failure != kNoCondition)
        return failure;
      variable<std::int32_t>(item) = truncate_to_int32(real);
      return kNoCondition;
    }
    case ItemKind::Single: return convert_single(value, variable<float>(item));
    case ItemKind::Double: return convert_double(value, variable<double>(item));
    case ItemKind::Text: break;
  }
  // A text item gets here with input such as 2*5, whose value is scanned as a number.
  return condition::kSyntaxError;
}

RuntimeCondition store_logical(char letter, const InputItem& item) {
  const bool true_value = letter == 'T' || letter == 't';
  switch (item.kind) {
    case ItemKind::Integer: variable<std::int32_t>(item) = true_value ? -1 : 0; return kNoCondition;
    case ItemKind::Single: variable<float>(item) = true_value ? -1.0f : 0.0f; return kNoCondition;
    case ItemKind::Double: variable<double>(item) = true_value ? -1.0 : 0.0; return kNoCondition;
    case ItemKind::Text: break;
  }
  return condition::kSyntaxError;
}

RuntimeCondition assign_text(std::string_view value, const InputItem& item) {
  if (item.kind != ItemKind::Text) return condition::kConversionError;
  char* bytes = static_cast<char*>(item.address);
  // For an item of length 4, abcdef is cut to abcd and ab gets two blanks.
  const std::size_t taken = std::min(value.size(), item.length);
  if (taken > 0) std::memcpy(bytes, value.data(), taken);
  std::memset(bytes + taken, ' ', item.length - taken);
  return kNoCondition;
}

}  // namespace

RuntimeCondition store_value(const ValueScan& scan, const InputItem& item) {
  const std::string_view value(scan.value, scan.value_length);
  switch (scan.value_class) {
    case ValueClass::Numeric: return store_number(value, scan.integer_form, item);
    case ValueClass::Logical: return store_logical(value.front(), item);
    case ValueClass::DelimitedText:
    case ValueClass::UndelimitedText: return assign_text(value, item);
    case ValueClass::None:
    case ValueClass::Null:
    case ValueClass::Slash: break;
  }
  return kNoCondition;
}

}  // namespace jd
