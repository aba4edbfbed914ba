#include "console/decimal_number.h"

namespace jd {
namespace {

// Exponents beyond this are clamped: no double or single reaches 10^(+-10^15).
constexpr std::int64_t kExponentClamp = 1'000'000'000'000'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool at_end() const { return i_ == text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[i_]; }
  char take() { return text_[i_++]; }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

// Collects the mantissa digits; false when there is no digit at all.
bool read_mantissa(Cursor& in, DecimalNumber& number) {
  std::int64_t integer_digits = 0;
  std::int64_t leading_zeros = 0;  // zeros before the first significant digit
  bool seen_point = false;
  bool any_digit = false;
  bool dropped_nonzero = false;
  std::size_t trailing_zeros = 0;  // zeros at the end of `digits`
  for (;;) {
    char c = in.peek();
    if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (is_digit(c)) {
      any_digit = true;
      if (!seen_point) ++integer_digits;
      if (number.digits.empty() && c == '0') {
        ++leading_zeros;
      } else if (number.digits.size() < kSignificantDigitLimit) {
        number.digits.push_back(c);
        trailing_zeros = c == '0' ? trailing_zeros + 1 : 0;
      } else if (c != '0') {
        dropped_nonzero = true;
      }
    } else {
      break;
    }
    in.take();
  }
  if (dropped_nonzero) {
    number.digits.push_back('1');
  } else {
    number.digits.resize(number.digits.size() - trailing_zeros);
  }
  number.exponent = integer_digits - leading_zeros;
  return any_digit;
}

// Digits of an exponent, clamped; false when there is none.
bool read_exponent_digits(Cursor& in, std::int64_t& value) {
  if (!is_digit(in.peek())) return false;
  value = 0;
  while (is_digit(in.peek())) {
    int digit = in.take() - '0';
    if (value < kExponentClamp) value = value * 10 + digit;
  }
  return true;
}

bool read_exponent(Cursor& in, std::int64_t& exponent) {
  exponent = 0;
  if (in.at_end()) return true;
  bool letter = is_exponent_letter(in.peek());
  if (letter) {
    in.take();
    if (in.at_end()) return true;  // a letter without digits: exponent 0
  }
  bool negative = false;
  if (is_sign(in.peek())) {
    negative = in.take() == '-';
  } else if (!letter) {
    return false;
  }
  if (!read_exponent_digits(in, exponent)) return false;
  if (negative) exponent = -exponent;
  return in.at_end();
}

}  // namespace

std::optional<DecimalNumber> parse_decimal_number(std::string_view text) {
  Cursor in(text);
  DecimalNumber number;
  if (is_sign(in.peek())) number.negative = in.take() == '-';
  if (!read_mantissa(in, number)) return std::nullopt;
  std::int64_t written_exponent = 0;
  if (!read_exponent(in, written_exponent)) return std::nullopt;
  number.exponent += written_exponent;
  return number;
}

int compare_magnitude(const DecimalNumber& a, const DecimalNumber& b) {
  if (a.is_zero() || b.is_zero()) return int(!a.is_zero()) - int(!b.is_zero());
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  // Both lead with a nonzero digit and end without zeros, so the text order is the order.
  int order = a.digits.compare(b.digits);
  return (order > 0) - (order < 0);
}

}  // namespace jd
