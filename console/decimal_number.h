// A free-form number taken apart into its sign, significant digits and decimal exponent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jd {

struct DecimalNumber {
  bool negative = false;
  // The significant digits, without leading or trailing zeros; empty for zero. A mantissa
  // longer than kSignificantDigitLimit keeps that many digits and a final 1 standing for
  // whatever nonzero digits followed, which leaves the rounding to either type unchanged.
  std::string digits;
  // value = 0.digits x 10^exponent; meaningless for zero. Saturates far beyond any
  // exponent that a double can reach, so huge written exponents cannot overflow it.
  std::int64_t exponent = 0;

  bool is_zero() const { return digits.empty(); }
};

// More than the 767 significant digits that separate two neighbours of a double at worst.
inline constexpr std::size_t kSignificantDigitLimit = 800;

// An exponent letter of a number: D, E or Q in either case.
constexpr bool is_exponent_letter(char c) {
  switch (c) {
    case 'D':
    case 'E':
    case 'Q':
    case 'd':
    case 'e':
    case 'q': return true;
    default: return false;
  }
}

// Reads an optional sign; digits with at most one point (at least one digit); then
// optionally an exponent letter (D, E, Q in either case) with an optional signed exponent,
// or a signed exponent without letter. Anything else: no value.
std::optional<DecimalNumber> parse_decimal_number(std::string_view text);

// The magnitude compared with that of another (nonzero) number: <0, 0 or >0.
int compare_magnitude(const DecimalNumber& a, const DecimalNumber& b);

}  // namespace jd
