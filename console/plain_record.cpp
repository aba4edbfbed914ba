#include "console/plain_record.h"

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <string_view>

#include "console/scan_value.h"

namespace jd {
namespace {

constexpr std::size_t kLongestPlainNumber = 18;  // digits: exact in 64 bits
constexpr std::size_t kLongestPlainWord = 64;
constexpr std::uint64_t kSingleExactBound = std::uint64_t{1} << 24;
constexpr std::uint64_t kDoubleExactBound = std::uint64_t{1} << 53;
constexpr int kSingleDecimals = 7;

// Exact doubles, every power of ten that 18 digits can need.
constexpr double kPowersOfTen[kLongestPlainNumber + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                          1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                          1e14, 1e15, 1e16, 1e17, 1e18};

// A double division rounded once to double precision: where the processor computes in a
// wider format (the x87 unit), a double item with a point goes the general road.
constexpr bool kDoubleDivisionRoundsOnce = FLT_EVAL_METHOD == 0;

// sign, digits and at most one point, nothing else: the digits as one integer.
struct PlainNumber {
  bool negative = false;
  bool point = false;
  std::uint64_t digits = 0;
  int decimals = 0;  // digits behind the point
};

bool read_plain_number(std::string_view text, PlainNumber& number) {
  const char* at = text.data();
  const char* const end = at + text.size();
  if (at != end && (*at == '+' || *at == '-')) number.negative = *at++ == '-';
  // 19 characters at most: the digits cannot overflow 64 bits.
  const auto length = static_cast<std::size_t>(end - at);
  if (length > kLongestPlainNumber + 1) return false;
  if (at == end || static_cast<unsigned char>(*at - '0') > 9) return false;  // a digit leads
  const char* point = nullptr;
  for (; at != end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at - '0');
    if (digit <= 9) {
      number.digits = number.digits * 10 + digit;
    } else if (*at == '.' && point == nullptr) {
      point = at;
    } else {
      return false;
    }
  }
  if (point != nullptr) {
    number.point = true;
    number.decimals = static_cast<int>(end - point - 1);
  }
  return length - (number.point ? 1 : 0) <= kLongestPlainNumber;
}

bool store_integer(const PlainNumber& number, std::int32_t& out) {
  constexpr std::uint64_t kLargestNegative = 2147483648u;
  if (number.point) return false;  // truncated from a real: the general road
  if (number.digits > (number.negative ? kLargestNegative : kLargestNegative - 1)) return false;
  const auto magnitude = static_cast<std::int64_t>(number.digits);
  out = static_cast<std::int32_t>(number.negative ? -magnitude : magnitude);
  return true;
}

// digits / 10^decimals in a double. Exact for whole numbers; with decimals it is the
// correctly rounded quotient where the division rounds once in the current direction,
// which the caller has seen to be to nearest.
double quotient(const PlainNumber& number) {
  const auto whole = static_cast<double>(number.digits);
  return number.decimals == 0 ? whole : whole / kPowersOfTen[number.decimals];
}

bool rounds_to_nearest(const PlainNumber& number) {
  return number.decimals == 0 || std::fegetround() == FE_TONEAREST;
}

// The magnitude is 0 exactly when the digits are: +0 for any zero.
template <typename T>
T with_sign(const PlainNumber& number, T magnitude) {
  return number.negative && number.digits != 0 ? -magnitude : magnitude;
}

bool store_single(const PlainNumber& number, float& out) {
  if (number.digits > kSingleExactBound || number.decimals > kSingleDecimals) return false;
  if (!rounds_to_nearest(number)) return false;
  // A quotient of at most 2^24 by 10^7 or less that is not a tie between two singles lies
  // more than 2^-49 of itself away from every such tie; the double quotient, in any format
  // of 53 bits or more, at most 2^-53 from the exact one. So it rounds to the same single.
  out = with_sign(number, static_cast<float>(quotient(number)));
  return true;
}

bool store_double(const PlainNumber& number, double& out) {
  if (number.digits > kDoubleExactBound) return false;
  if (number.decimals > 0 && !kDoubleDivisionRoundsOnce) return false;
  if (!rounds_to_nearest(number)) return false;
  out = with_sign(number, quotient(number));
  return true;
}

bool store_number(std::string_view text, const InputItem& item, bool& integer_form) {
  PlainNumber number;
  if (!read_plain_number(text, number)) return false;
  integer_form = !number.point;
  switch (item.kind) {
    case ItemKind::Integer: return store_integer(number, *static_cast<std::int32_t*>(item.address));
    case ItemKind::Single: return store_single(number, *static_cast<float*>(item.address));
    case ItemKind::Double: return store_double(number, *static_cast<double*>(item.address));
    case ItemKind::Text: break;
  }
  return false;
}

bool is_word_character(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case ',':
    case '/':
    case '\0':
    case '\'':
    case '"':
    case '*': return false;
    default: return true;
  }
}

// The word goes through the value buffer, as the scanner's undelimited text does.
bool store_word(std::string_view text, InputFields& in, const InputItem& item) {
  if (text.empty() || text.size() > kLongestPlainWord) return false;
  for (char c : text)
    if (!is_word_character(c)) return false;
  // A few bytes each: copied in place, without a call.
  char* value = in.value_buffer.get();
  for (std::size_t i = 0; i < text.size(); ++i) value[i] = text[i];
  char* bytes = static_cast<char*>(item.address);
  for (std::size_t i = 0; i < item.length; ++i) bytes[i] = i < text.size() ? value[i] : ' ';
  ValueScan& scan = in.scan;
  scan.value = value;
  scan.value_length = text.size();
  scan.value_class = ValueClass::UndelimitedText;
  return true;
}

}  // namespace

bool store_plain_record(UnitBlock& unit, const InputItem& item) {
  InputFields& in = unit.input;
  const std::string_view record(in.record.data() + in.position, in.record_end - in.position);
  if (item.kind == ItemKind::Text) {
    if (!store_word(record, in, item)) return false;
  } else {
    bool integer_form = false;
    if (!store_number(record, item, integer_form)) return false;
    in.scan.value = record.data();
    in.scan.value_length = record.size();
    in.scan.value_class = ValueClass::Numeric;
    in.scan.integer_form = integer_form;
  }
  in.position = in.record_end;
  return true;
}

}  // namespace jd
