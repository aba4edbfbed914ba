#include "console/real_conversion.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

#include "console/decimal_number.h"

namespace jd {
namespace {

// Written exponents (of 0.ddd) beyond these lie far outside both types: 10^400 overflows
// and 10^-400 is below half the smallest subnormal double.
constexpr std::int64_t kFarAbove = 400;
constexpr std::int64_t kFarBelow = -400;

// Every single magnitude above this is too large, although the nearest single of the
// numbers just above it would still be the largest finite one.
const DecimalNumber& single_overflow_bound() {
  static const DecimalNumber bound = *parse_decimal_number("3.4028235677973362E38");
  return bound;
}

// std::from_chars rounds in the current rounding mode; the conversion is to nearest always.
class RoundToNearest {
 public:
  RoundToNearest() : saved_(std::fegetround()) {
    if (saved_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  }
  ~RoundToNearest() {
    if (saved_ != FE_TONEAREST) std::fesetround(saved_);
  }
  RoundToNearest(const RoundToNearest&) = delete;
  RoundToNearest& operator=(const RoundToNearest&) = delete;

 private:
  int saved_;
};

enum class Outcome { Value, Overflow };

// Rounds the magnitude of a nonzero number to T. std::from_chars takes plain digits with
// an exponent; for a result that rounds to zero or overflows it reports out of range and
// leaves the value alone, which the exponent tells apart.
template <typename T>
Outcome round_magnitude(const DecimalNumber& number, T& magnitude) {
  if (number.exponent > kFarAbove) return Outcome::Overflow;
  if (number.exponent < kFarBelow) {
    magnitude = 0;
    return Outcome::Value;
  }
  std::string text = number.digits;
  text += 'e';
  text += std::to_string(number.exponent - static_cast<std::int64_t>(number.digits.size()));
  RoundToNearest nearest;
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (number.exponent > 0) return Outcome::Overflow;
    value = 0;
  } else if (error != std::errc() || std::isinf(value)) {
    return Outcome::Overflow;
  }
  magnitude = value;
  return Outcome::Value;
}

template <typename T>
RuntimeCondition convert_real(std::string_view text, T& out,
                              bool (*too_large)(const DecimalNumber&)) {
  std::optional<DecimalNumber> number = parse_decimal_number(text);
  if (!number) return condition::kConversionError;
  if (number->is_zero()) {
    out = 0;  // positive zero, whatever sign was typed
    return kNoCondition;
  }
  if (too_large(*number)) return condition::kConversionError;
  T magnitude{};
  if (round_magnitude(*number, magnitude) == Outcome::Overflow) return condition::kConversionError;
  out = magnitude == 0 ? T(0) : (number->negative ? -magnitude : magnitude);
  return kNoCondition;
}

bool no_bound(const DecimalNumber&) { return false; }
bool above_single_bound(const DecimalNumber& n) {
  return compare_magnitude(n, single_overflow_bound()) > 0;
}

}  // namespace

RuntimeCondition convert_double(std::string_view text, double& out) {
  return convert_real(text, out, no_bound);
}

RuntimeCondition convert_single(std::string_view text, float& out) {
  return convert_real(text, out, above_single_bound);
}

std::int32_t truncate_to_int32(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  std::int64_t whole = INT64_MIN;
  if (!std::isnan(value) && std::fabs(value) < kTwoTo63) whole = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

}  // namespace jd
