#include "tests/differential/number_source.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace jdcheck {
namespace {

double double_from_bits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

float float_from_bits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A 64-bit long double mantissa holds the point halfway between two doubles exactly.
constexpr bool kLongDoubleHoldsHalfways = std::numeric_limits<long double>::digits >= 54;

std::uint64_t power_of(std::uint64_t base, int exponent) {
  std::uint64_t power = 1;
  while (exponent-- > 0) power *= base;
  return power;
}

DecimalMagnitude magnitude_of(const char* digits, std::int64_t exponent) {
  return {digits, exponent};
}

}  // namespace

std::string NumberSource::digits(std::size_t count) {
  std::string d(count, '0');
  for (char& c : d) c = digit();
  return d;
}

// Digits of any length, the most often short ones, at exponents around both types' ranges.
DecimalMagnitude NumberSource::random_magnitude() {
  std::size_t count = chance(0.5) ? 1 + below(20) : chance(0.6) ? 21 + below(80) : 101 + below(700);
  DecimalMagnitude m;
  m.digits = digits(count);
  m.digits[0] = static_cast<char>('1' + below(9));
  m.digits.erase(m.digits.find_last_not_of('0') + 1);
  const int range = static_cast<int>(below(10));
  if (range < 4)
    m.exponent = between(-345, 320);  // the doubles, and beyond them
  else if (range < 8)
    m.exponent = between(-55, 45);  // the singles
  else if (range < 9)
    m.exponent = between(-5, 20);  // what people type
  else
    m.exponent = chance(0.8) ? between(-100000, 100000) : (chance(0.5) ? 1 : -1) * kFarExponent;
  return m;
}

// A point halfway between two neighbouring doubles or singles (the tie), or the double or
// single itself, nudged to either side or not at all.
DecimalMagnitude NumberSource::halfway_magnitude() {
  const bool single = chance(0.5) || !kLongDoubleHoldsHalfways;
  long double low, high;
  if (single) {
    const float f = std::fabs(float_from_bits(static_cast<std::uint32_t>(random_())));
    if (!std::isfinite(f)) return halfway_magnitude();
    low = f;
    high = f == FLT_MAX ? std::ldexp(1.0L, 128) : std::nextafter(f, INFINITY);
  } else {
    const double d = std::fabs(double_from_bits(random_()));
    if (!std::isfinite(d)) return halfway_magnitude();
    low = d;
    high = d == DBL_MAX ? std::ldexp(1.0L, 1024) : std::nextafter(d, INFINITY);
  }
  const long double point = chance(0.85) ? (low + high) / 2 : low;
  return nudged(exact_magnitude(point));
}

// The edges of the ranges: overflow thresholds, the program's own single bound, half the
// smallest subnormals, the smallest normals.
DecimalMagnitude NumberSource::edge_magnitude() {
  switch (below(kLongDoubleHoldsHalfways ? 14 : 8)) {
    case 0: return nudged(magnitude_of("34028235677973362", 39));  // the program's single bound
    case 1: return nudged(magnitude_of("7006492321624087", -45));  // about half the smallest single
    case 2: return nudged(exact_magnitude(FLT_MAX));
    case 3: return nudged(exact_magnitude(std::ldexp(1.0L, 128) - std::ldexp(1.0L, 103)));
    case 4: return nudged(exact_magnitude(std::ldexp(1.0L, -150)));
    case 5: return nudged(exact_magnitude(FLT_MIN));
    case 6: return nudged(exact_magnitude(std::ldexp(1.0L, -126) - std::ldexp(1.0L, -150)));
    case 7: return nudged(exact_magnitude(DBL_MAX));
    case 8: return nudged(exact_magnitude(std::ldexp(1.0L, 1024) - std::ldexp(1.0L, 970)));
    case 9: return nudged(exact_magnitude(std::ldexp(1.0L, 1024)));
    case 10: return nudged(exact_magnitude(std::ldexp(1.0L, -1075)));
    case 11: return nudged(exact_magnitude(std::ldexp(3.0L, -1076)));
    case 12: return nudged(exact_magnitude(DBL_MIN));
    default: return nudged(exact_magnitude(std::ldexp(1.0L, -1022) - std::ldexp(1.0L, -1075)));
  }
}

// The exact number itself, or a number just below it (its digits cut short, or its last
// digit lowered and nines behind), or just above it (zeros and a digit behind, which may
// take it past 800 significant digits).
DecimalMagnitude NumberSource::nudged(DecimalMagnitude m) {
  const int how = static_cast<int>(below(8));
  if (how < 3 || m.digits.empty()) return m;
  if (how < 4 && m.digits.size() > 1) {
    m.digits.resize(1 + below(m.digits.size() - 1));
  } else if (how < 5) {
    std::size_t last = m.digits.size() - 1;
    if (m.digits[last] == '1' && last == 0) return m;  // nothing to lower without a carry
    m.digits[last] = static_cast<char>(m.digits[last] - 1);
    m.digits += std::string(1 + below(40), '9');
  } else {
    m.digits += std::string(below(chance(0.8) ? 30 : 400), '0');
    m.digits += static_cast<char>('1' + below(9));
  }
  m.digits.erase(m.digits.find_last_not_of('0') + 1);
  return m;
}

Spelling NumberSource::random_spelling(const DecimalMagnitude& m) {
  Spelling s;
  const int sign = static_cast<int>(below(3));
  s.sign = sign == 0 ? 0 : sign == 1 ? '+' : '-';
  s.letter = "DEQdeq"[below(6)];
  s.plus_sign = chance(0.5);
  s.exponent_leading_zeros = chance(0.85) ? 0 : static_cast<int>(1 + below(3));
  s.leading_zeros = chance(0.75)  ? 0
                    : chance(0.8) ? static_cast<int>(1 + below(6))
                                  : static_cast<int>(below(60));
  s.trailing_zeros = chance(0.75) ? 0 : static_cast<int>(below(chance(0.8) ? 6 : 40));
  const std::int64_t written =
      static_cast<std::int64_t>(m.digits.size()) + s.leading_zeros + s.trailing_zeros;
  const int kind = static_cast<int>(below(20));
  if (kind < 11)
    s.exponent = Spelling::Exponent::Letter;
  else if (kind < 15)
    s.exponent = Spelling::Exponent::SignWithoutLetter;
  else if (kind < 19)
    s.exponent = Spelling::Exponent::None;
  else
    s.exponent = Spelling::Exponent::LetterWithoutDigits;
  if (s.exponent == Spelling::Exponent::None ||
      s.exponent == Spelling::Exponent::LetterWithoutDigits) {
    // Where the point must stand for the digits alone to carry the value, if it can.
    const std::int64_t point = m.exponent + s.leading_zeros;
    if (!m.digits.empty() && point >= 0 && point <= written) {
      s.point = point == written && chance(0.5) ? -1 : static_cast<int>(point);
      return s;
    }
  }
  s.point = chance(0.3) ? -1 : static_cast<int>(below(static_cast<std::uint64_t>(written) + 1));
  return s;
}

DecimalText NumberSource::real_text() {
  const int kind = static_cast<int>(below(20));
  DecimalMagnitude m;
  if (kind < 10)
    m = random_magnitude();
  else if (kind < 16)
    m = halfway_magnitude();
  else if (kind < 19)
    m = edge_magnitude();
  else
    m.exponent = between(-3, 3) * (chance(0.1) ? kFarExponent : 1);  // zero
  return write_decimal(m, random_spelling(m));
}

double NumberSource::finite_double(bool any_sign) {
  for (;;) {
    double d = double_from_bits(random_());
    if (std::isfinite(d)) return any_sign ? d : std::fabs(d);
  }
}

double NumberSource::field_value() {
  const int kind = static_cast<int>(below(20));
  const double sign = chance(0.5) ? -1.0 : 1.0;
  if (kind < 8) return double_from_bits(random_());  // every exponent, NaNs and infinities too
  if (kind < 12) {
    // Around a power of ten, where the form and the digits turn.
    double d = std::strtod(("1e" + std::to_string(between(-324, 308))).c_str(), nullptr);
    for (std::int64_t steps = between(-20, 20); steps != 0; steps += steps < 0 ? 1 : -1)
      d = std::nextafter(d, steps < 0 ? 0.0 : INFINITY);
    return sign * d;
  }
  if (kind < 15) {
    // 15 to 18 significant digits in and around the F form's range. Each draw is a
    // statement of its own: the order in which the operands of + or the arguments of a call
    // are evaluated is not fixed, and differs between compilers for different machines.
    std::string text = digits(15 + below(4));
    text += "e" + std::to_string(between(-21, 3));
    return sign * std::strtod(text.c_str(), nullptr);
  }
  if (kind < 19) {
    // A tie at 15, 16 or 17 digits: m x 2^-k, m odd, whose exact expansion has 16 to 18
    // significant digits (the last a 5). Drawn in integers, so that every machine draws the
    // same numbers: a long double's width changes both its arithmetic and how many words
    // its distribution takes.
    const int k = static_cast<int>(1 + below(25));
    const int wanted = static_cast<int>(16 + below(3));
    const std::uint64_t five_k = power_of(5, k);  // 5^25 is below 2^64
    const std::uint64_t lo =
        std::max<std::uint64_t>(1, (power_of(10, wanted - 1) + five_k - 1) / five_k);
    const std::uint64_t hi =
        std::min((power_of(10, wanted) - 1) / five_k, (std::uint64_t{1} << 53) - 1);
    if (lo > hi) return sign * finite_double(false);
    const std::uint64_t m = (lo + below(hi - lo + 1)) | 1;
    return sign * std::ldexp(static_cast<double>(m), -k);
  }
  // Julian Days and their like: multiples of 2^-29 below 10^7 in magnitude, drawn as integers
  // and scaled exactly, so that no machine's rounding of a sum enters the draw (an x87 unit
  // rounds twice).
  constexpr std::int64_t kSteps = std::int64_t{10000000} << 29;
  return std::ldexp(static_cast<double>(between(-kSteps + 1, kSteps - 1)), -29);
}

double NumberSource::truncation_value() {
  const int kind = static_cast<int>(below(10));
  if (kind < 3) return finite_double(true);
  if (kind < 8) {
    const int powers[] = {31, 32, 53, 63, 64};
    const int power = powers[below(5)];
    // Up to 3 away, in steps of the spacing of the doubles above the power: the sum is exact.
    const auto most_steps = static_cast<std::int64_t>(std::ldexp(3.0, 52 - power));
    double d = std::ldexp(1.0, power);
    d += std::ldexp(static_cast<double>(between(-most_steps, most_steps)), power - 52);
    for (std::int64_t steps = between(-3, 3); steps != 0; steps += steps < 0 ? 1 : -1)
      d = std::nextafter(d, steps < 0 ? 0.0 : INFINITY);
    return chance(0.5) ? -d : d;
  }
  // From about 0.01 to 10^20, made with exact operations only (a library's pow may round
  // differently from one machine to another).
  const double mantissa = std::ldexp(
      static_cast<double>((std::uint64_t{1} << 52) | below(std::uint64_t{1} << 52)), -52);
  const double magnitude = std::ldexp(mantissa, static_cast<int>(between(-7, 66)));
  return chance(0.5) ? -magnitude : magnitude;
}

std::string NumberSource::integer_text() {
  const int sign = static_cast<int>(below(3));
  std::string text = sign == 0 ? "" : sign == 1 ? "+" : "-";
  if (chance(0.2)) text += std::string(1 + below(30), '0');
  const int kind = static_cast<int>(below(10));
  if (kind < 4) {
    text += std::to_string(2147483648LL + between(-5, 5));
  } else if (kind < 7) {
    text += digits(1 + below(12));
  } else if (kind < 9) {
    text += digits(13 + below(33));
  } else {
    text += digits(1 + below(10));
    text += chance(0.5) ? "-" : "+";
    text += digits(1 + below(5));
  }
  return text;
}

}  // namespace jdcheck
