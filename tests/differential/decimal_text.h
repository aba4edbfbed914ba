// Numbers in the free-form syntax of the answers, each with the same number in C syntax and
// its exact decimal magnitude, so that a second reader can judge what the program reads.
#pragma once

#include <cstdint>
#include <string>

namespace jdcheck {

// An exact decimal magnitude: 0.digits x 10^exponent; digits empty for zero.
struct DecimalMagnitude {
  std::string digits;         // without leading or trailing zeros
  std::int64_t exponent = 0;  // saturated at +-kFarExponent for written exponents of any length
};

inline constexpr std::int64_t kFarExponent = std::int64_t{1} << 40;

struct DecimalText {
  std::string free_form;  // as the user types it: "-1.5D+3", "2.5+3", ".5", "1e", "007"
  std::string c_syntax;   // the same number for strtod: "-1.5e+3", "2.5e+3", ".5", "1", "007"
  bool negative = false;
  DecimalMagnitude magnitude;
};

// How a magnitude is to be written: where the point stands, the zeros around the digits, the
// kind of exponent. The writer keeps the value, whatever it picks.
struct Spelling {
  enum class Exponent { None, Letter, LetterWithoutDigits, SignWithoutLetter };
  Exponent exponent = Exponent::Letter;
  char letter = 'E';       // D, E, Q, d, e or q
  bool plus_sign = false;  // "+" before a positive exponent (always written without letter)
  int exponent_leading_zeros = 0;
  int leading_zeros = 0;   // zeros written before the digits
  int trailing_zeros = 0;  // zeros written after them
  int point = -1;          // digits before the point (of those written); -1: no point
  char sign = 0;           // '+', '-' or 0
};

// The number 0.digits x 10^exponent (digits without leading or trailing zeros, empty for
// zero) written as the spelling says. A spelling whose exponent part cannot carry the value
// (no exponent, or a letter without digits, for a nonzero written exponent) is given a
// letter instead.
DecimalText write_decimal(const DecimalMagnitude& magnitude, const Spelling& spelling);

// The exact decimal magnitude of a finite long double (of a double, or of the point halfway
// between two neighbouring doubles, which a 64-bit long double mantissa holds exactly).
DecimalMagnitude exact_magnitude(long double value);

// <0, 0 or >0 as a is less than, equal to or greater than b.
int compare_magnitudes(const DecimalMagnitude& a, const DecimalMagnitude& b);

}  // namespace jdcheck
