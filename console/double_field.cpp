#include "console/double_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "console/fixed_field.h"

namespace jd {
namespace {

constexpr int kSignificantDigits = 15;  // what the F form shows
constexpr int kFFormWidth = 19;         // the F form is right-justified here, 5 blanks follow

DoubleField blank_field() {
  DoubleField field;
  field.fill(' ');
  return field;
}

DoubleField left_justified(std::string_view text, int leading_blanks) {
  DoubleField field = blank_field();
  std::copy(text.begin(), text.end(), field.begin() + leading_blanks);
  return field;
}

DoubleField right_justified(std::string_view text, int width) {
  return left_justified(text, width - static_cast<int>(text.size()));
}

// The form of a nonzero finite magnitude, chosen on its 17 correctly rounded digits.
struct Form {
  bool exponential = false;
  int integer_digits = 0;  // L of the F form
};

Form choose_form(double magnitude) {
  char digits[32];  // d.dddddddddddddddde+ddd
  auto r =
      std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::scientific, 16);
  std::string_view text(digits, static_cast<std::size_t>(r.ptr - digits));
  std::size_t e = text.find('e');
  int exponent = 0;  // from_chars takes no plus sign
  std::from_chars(text.data() + e + 2, r.ptr, exponent);
  if (text[e + 1] == '-') exponent = -exponent;
  // 123.456 prints as 1.23456...e+02, so k is 3, the number of digits before the point; 0.1 gives
  // k = 0.
  int k = exponent + 1;  // magnitude ~ 0.d1d2...d17 * 10^k
  if (k < -1 || k > 15) return {true, 0};
  // d1 is text[0], d2..d17 follow the point.
  std::string_view first_fifteen = text.substr(2, kSignificantDigits - 1);
  // Fifteen nines and a 16th digit of 5 or more carry into a new leading digit: 9.999999999999998
  // has k = 1 but is shown as 10.0000000000000, which needs L = 2. At k = 15 the carry would need
  // a 16th integer digit, so the exponential form takes over.
  bool rounds_up = text[0] == '9' &&
                   first_fifteen.find_first_not_of('9') == std::string_view::npos &&
                   text[2 + kSignificantDigits - 1] >= '5';
  if (rounds_up) return k == 15 ? Form{true, 0} : Form{false, k + 1};
  return k == -1 ? Form{true, 0} : Form{false, k};
}

DoubleField f_form(double value, int integer_digits) {
  char text[40];
  std::to_chars_result converted =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                    kSignificantDigits - integer_digits);
  char* end = converted.ptr;
  // With no decimals to_chars writes no point, so 123456789012345 gets its point here.
  if (integer_digits == kSignificantDigits) *end++ = '.';
  return right_justified({text, static_cast<std::size_t>(end - text)}, kFFormWidth);
}

// One digit, the point, 15 digits, "E", the exponent's sign and 3 digits.
DoubleField e_form(double value) {
  char text[40];
  std::to_chars_result converted = std::to_chars(text, text + sizeof text, value,
                                                 std::chars_format::scientific, kSignificantDigits);
  char* end = converted.ptr;
  std::string_view produced(text, static_cast<std::size_t>(end - text));
  std::size_t e = produced.find('e');
  std::string_view exponent_digits = produced.substr(e + 2);
  char out[32];
  char* p = std::copy(text, text + e, out);
  *p++ = 'E';
  *p++ = produced[e + 1];
  // to_chars writes at least two exponent digits: 05 becomes 005, while 100 gets no zero.
  p = std::fill_n(p, 3 - static_cast<int>(exponent_digits.size()), '0');
  p = std::copy(exponent_digits.begin(), exponent_digits.end(), p);
  return right_justified({out, static_cast<std::size_t>(p - out)}, kDoubleFieldWidth);
}

}  // namespace

DoubleField format_double_field(double value) {
  DoubleField field;
  if (format_fixed_field(value, field)) return field;
  return format_double_field_generally(value);
}

DoubleField format_double_field_generally(double value) {
  if (std::isnan(value)) return left_justified("NaN", 1);
  if (std::isinf(value)) return left_justified(value > 0 ? "Infinity" : "-Infinity", 1);
  if (value == 0.0) return right_justified("0.000000000000000E+000", kDoubleFieldWidth);
  Form form = choose_form(std::fabs(value));
  return form.exponential ? e_form(value) : f_form(value, form.integer_digits);
}

}  // namespace jd
