#include "tests/differential/double_field_reference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace jdcheck {
namespace {

std::string placed(std::string_view text, std::size_t blanks_before, std::size_t blanks_after) {
  return std::string(blanks_before, ' ') + std::string(text) + std::string(blanks_after, ' ');
}

// Integer digits L of the F form, or -1 for the E form. The choice is made on the 17
// significant digits: the F form holds magnitudes that round, at 15 digits, into [0.1, 10^15).
int f_form_integer_digits(double magnitude) {
  char d[48];  // d.dddddddddddddddde+ddd: d1, then d2 to d17 after the point
  std::snprintf(d, sizeof d, "%.16e", magnitude);
  const int k = std::atoi(std::strchr(d, 'e') + 1) + 1;  // magnitude ~ 0.d1d2...d17 x 10^k
  if (k < -1 || k > 15) return -1;
  const bool fifteen_nines = d[0] == '9' && std::strspn(d + 2, "9") >= 14;
  const bool carries = fifteen_nines && d[16] >= '5';
  const int rounded_k = carries ? k + 1 : k;
  return rounded_k >= 0 && rounded_k <= 15 ? rounded_k : -1;
}

std::string f_form(double value, int integer_digits) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", 15 - integer_digits, value);
  std::string shown = text;
  if (integer_digits == 15) shown += '.';
  return placed(shown, 19 - shown.size(), 5);
}

// printf gives "d.ddde-05"; the field wants "d.dddE-005".
std::string e_form(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.15e", value);
  std::string_view produced = text;
  const std::size_t e = produced.find('e');
  const int exponent = std::atoi(text + e + 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  std::string shown = std::string(produced.substr(0, e)) + tail;
  return placed(shown, 24 - shown.size(), 0);
}

}  // namespace

std::string reference_double_field(double value) {
  if (std::isnan(value)) return placed("NaN", 1, 20);
  if (std::isinf(value)) return value > 0 ? placed("Infinity", 1, 15) : placed("-Infinity", 1, 14);
  if (value == 0.0) return placed("0.000000000000000E+000", 2, 0);
  const int integer_digits = f_form_integer_digits(std::fabs(value));
  return integer_digits < 0 ? e_form(value) : f_form(value, integer_digits);
}

std::string double_field_difference(double value, const jd::DoubleField& field) {
  const std::string shown(field.begin(), field.end());
  const std::string expected = reference_double_field(value);
  if (shown == expected) return {};
  char bits[64];
  std::snprintf(bits, sizeof bits, "%a", value);
  return std::string("value ") + bits + ": shown \"" + shown + "\", expected \"" + expected + "\"";
}

}  // namespace jdcheck
