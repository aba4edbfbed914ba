#include "console/fixed_field.h"

#include <bit>
#include <cstdint>

namespace jd {
namespace {

constexpr int kSignificantDigits = 15;
constexpr int kFFormWidth = 19;
constexpr std::uint64_t kAllNines = 999'999'999'999'999;

constexpr std::uint64_t kPowersOfTen[kSignificantDigits + 1] = {
    1u,
    10u,
    100u,
    1'000u,
    10'000u,
    100'000u,
    1'000'000u,
    10'000'000u,
    100'000'000u,
    1'000'000'000u,
    10'000'000'000u,
    100'000'000'000u,
    1'000'000'000'000u,
    10'000'000'000'000u,
    100'000'000'000'000u,
    1'000'000'000'000'000u,
};

// The digits of the whole part, 1 to 15 for 1 <= whole < 10^15.
int whole_digits(std::uint64_t whole) {
  int digits = 1;
  while (digits < kSignificantDigits && whole >= kPowersOfTen[digits]) ++digits;
  return digits;
}

// a * b in 128 bits, by 32-bit halves: the same on every build, with or without a 128-bit type.
struct Product {
  std::uint64_t high;
  std::uint64_t low;
};
Product multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t middle =
      (low_low >> 32) + (high_low & 0xFFFFFFFFu) + (low_high & 0xFFFFFFFFu);
  return {a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
          (middle << 32) | (low_low & 0xFFFFFFFFu)};
}

constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596"
    "979899";

// The `count` decimal digits of `value` (below 10^count) at `into`, two at a time, in the
// narrower arithmetic when the value allows it.
template <typename Unsigned>
void write_digits_of(char* into, int count, Unsigned value) {
  int i = count;
  for (; i >= 2; i -= 2, value /= 100) {
    const char* pair = kDigitPairs + 2 * (value % 100);
    into[i - 1] = pair[1];
    into[i - 2] = pair[0];
  }
  if (i == 1) into[0] = static_cast<char>('0' + value);
}

void write_digits(char* into, int count, std::uint64_t value) {
  if (value <= 0xFFFFFFFFu) {
    write_digits_of(into, count, static_cast<std::uint32_t>(value));
  } else {
    write_digits_of(into, count, value);
  }
}

}  // namespace

bool format_fixed_field(double value, DoubleField& field) {
  const bool negative = value < 0;
  const double magnitude = negative ? -value : value;
  if (!(magnitude >= 1.0 && magnitude < 1e15)) return false;  // a NaN fails too
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  // magnitude = significand x 2^-shift, 2^52 <= significand < 2^53; below 10^15 < 2^50 the
  // shift is 3 to 52.
  const std::uint64_t significand =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - static_cast<int>(bits >> 52);
  const int integer_digits = whole_digits(static_cast<std::uint64_t>(magnitude));
  const int decimals = kSignificantDigits - integer_digits;
  // significand x 10^decimals < 2^53 x 2^47: the 15 digits and the rest that is dropped.
  const Product scaled = multiply(significand, kPowersOfTen[decimals]);
  const std::uint64_t digits = (scaled.high << (64 - shift)) | (scaled.low >> shift);
  if (digits >= kAllNines) return false;
  const std::uint64_t rest = scaled.low & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const bool up = rest > half || (rest == half && (digits & 1) != 0);
  std::uint64_t rounded = digits + (up ? 1 : 0);

  // Right-justified in 19 positions: the whole part, the point and the decimals.
  field.fill(' ');
  char* const point = field.data() + (kFFormWidth - 1 - decimals);
  *point = '.';
  write_digits(point + 1, decimals, rounded % kPowersOfTen[decimals]);
  write_digits(point - integer_digits, integer_digits, rounded / kPowersOfTen[decimals]);
  if (negative) point[-integer_digits - 1] = '-';
  return true;
}

}  // namespace jd
