/*
 * Checks and accumulates the text in one pass and assigns the result only after the range test.
 */
#include "console/integer_conversion.h"

namespace jd {

RuntimeCondition convert_integer(std::string_view text, std::int32_t& out) {
  constexpr std::uint64_t kLargestNegative = 2147483648u;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return condition::kConversionError;
  std::uint64_t magnitude = 0;  // exact while it matters; stops growing past the range
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return condition::kConversionError;  // a sign inside, a point ...
    // Growth stops once past 2147483648, so the magnitude stays below 2^35 however long the text
    // is, while later characters are still checked.
    if (magnitude <= kLargestNegative) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  // -2147483648 is accepted, 2147483648 is not.
  if (magnitude > (negative ? kLargestNegative : kLargestNegative - 1))
    return condition::kConversionError;
  std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  out = static_cast<std::int32_t>(value);
  return kNoCondition;
}

}  // namespace jd
