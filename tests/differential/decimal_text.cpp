/*
 * Writes exact decimal magnitudes as text, reads them out of long doubles and puts them in order.
 * The writer pads the digits, places the point and works out the exponent that keeps the value,
 * then builds the free-form and the C spelling side by side from the same mantissa. The other
 * direction takes its digits from printf. The ordering depends on digits without leading or
 * trailing zeros.
 */
#include "tests/differential/decimal_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace jdcheck {
namespace {

// The digits of a written exponent; one beyond the saturation bound gets nine more zeros,
// which puts it beyond any 64-bit integer as well.
std::string exponent_digits(std::int64_t magnitude, int leading_zeros) {
  std::string digits =
      std::string(static_cast<std::size_t>(leading_zeros), '0') + std::to_string(magnitude);
  if (magnitude >= kFarExponent) digits += "000000000";
  return digits;
}

}  // namespace

DecimalText write_decimal(const DecimalMagnitude& magnitude, const Spelling& wanted) {
  Spelling s = wanted;
  std::string written = std::string(static_cast<std::size_t>(s.leading_zeros), '0') +
                        magnitude.digits +
                        std::string(static_cast<std::size_t>(s.trailing_zeros), '0');
  if (written.empty()) written = "0";
  // Without a point the whole text counts as integer digits, and a point past the end is pulled
  // back to it. Digits 25 with exponent 4 and point 1 give e = 4 + 0 - 1 = 3, so 2.5 x 10^3; a
  // zero has no digits to shift and keeps its own exponent.
  const std::size_t point =
      s.point < 0 ? written.size() : std::min<std::size_t>(s.point, written.size());
  // 0.written x 10^(exponent + leading zeros) = written[0, point).written[point, ...) x 10^e
  const std::int64_t e = magnitude.digits.empty() ? magnitude.exponent
                                                  : magnitude.exponent + s.leading_zeros -
                                                        static_cast<std::int64_t>(point);
  const bool carries_exponent = s.exponent == Spelling::Exponent::Letter ||
                                s.exponent == Spelling::Exponent::SignWithoutLetter;
  if (e != 0 && !carries_exponent) s.exponent = Spelling::Exponent::Letter;

  std::string mantissa = written.substr(0, point);
  if (s.point >= 0) mantissa += "." + written.substr(point);

  DecimalText text;
  text.negative = s.sign == '-';
  text.magnitude = magnitude;
  const std::string sign = s.sign ? std::string(1, s.sign) : std::string();
  text.free_form = sign + mantissa;
  text.c_syntax = sign + mantissa;
  const std::string digits = exponent_digits(e < 0 ? -e : e, s.exponent_leading_zeros);
  switch (s.exponent) {
    case Spelling::Exponent::None: break;
    case Spelling::Exponent::LetterWithoutDigits:  // "1e" is 1
      text.free_form += s.letter;
      break;
    case Spelling::Exponent::Letter:
      text.free_form += s.letter;
      if (e < 0)
        text.free_form += '-';
      else if (s.plus_sign)
        text.free_form += '+';
      text.free_form += digits;
      // strtod knows neither D nor Q as an exponent letter, so the C spelling uses e whatever
      // letter was picked.
      text.c_syntax += (e < 0 ? "e-" : "e") + digits;
      break;
    case Spelling::Exponent::SignWithoutLetter:  // "2.5+3" is 2500
      text.free_form += (e < 0 ? "-" : "+") + digits;
      text.c_syntax += (e < 0 ? "e-" : "e") + digits;
      break;
  }
  return text;
}

DecimalMagnitude exact_magnitude(long double value) {
  DecimalMagnitude m;
  if (value == 0) return m;
  // More digits than the exact expansion of any double, or of a point halfway between two.
  char text[1200];
  std::snprintf(text, sizeof text, "%.1100Le", std::fabs(value));
  std::string_view t = text;
  const std::size_t e = t.find('e');
  m.digits = std::string(1, t[0]) + std::string(t.substr(2, e - 2));
  m.digits.erase(m.digits.find_last_not_of('0') + 1);
  // printf puts one digit before the point and a magnitude has none there, hence the 1: 2500 is
  // printed as 2.5...e+03 and becomes 0.25 x 10^4.
  m.exponent = std::atoll(text + e + 1) + 1;
  return m;
}

int compare_magnitudes(const DecimalMagnitude& a, const DecimalMagnitude& b) {
  if (a.digits.empty() || b.digits.empty()) return int(!a.digits.empty()) - int(!b.digits.empty());
  // The first digit is nonzero, so 0.digits lies in [0.1, 1) and the larger exponent decides
  // alone: 0.9 x 10^1 is below 0.1 x 10^2.
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  const int c = a.digits.compare(b.digits);  // no trailing zeros: a longer tail is larger
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace jdcheck
