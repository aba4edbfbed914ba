#include "tests/differential/references.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace jdcheck {
namespace {

const DecimalMagnitude kSingleBound{"34028235677973362", 39};  // 3.4028235677973362E38

template <typename T>
T read_c_syntax(const std::string& text, T (*reader)(const char*, char**)) {
  char* end = nullptr;
  errno = 0;
  const T value = reader(text.c_str(), &end);
  if (end != text.c_str() + text.size()) throw std::logic_error("not a C number: " + text);
  return value;
}

}  // namespace

RealExpectation expected_double(const DecimalText& number) {
  const double value = read_c_syntax<double>(number.c_syntax, std::strtod);
  if (std::isinf(value)) return {true, 0};  // strtod's HUGE_VAL: the overflow
  // Negative zero compares equal to 0, so it becomes plain 0.0.
  return {false, value == 0 ? 0.0 : value};
}

RealExpectation expected_single(const DecimalText& number) {
  // The bound lies just below 2^128 - 2^103, where rounding to nearest would reach infinity, so
  // strtof stays finite for whatever passes.
  if (compare_magnitudes(number.magnitude, kSingleBound) > 0) return {true, 0};
  const float value = read_c_syntax<float>(number.c_syntax, std::strtof);
  if (std::isinf(value))
    throw std::logic_error("a single below the bound overflowed: " + number.c_syntax);
  return {false, value == 0 ? 0.0 : static_cast<double>(value)};
}

IntegerExpectation expected_integer(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  // Kept at most `far`, beyond any 32-bit value, so that ten times it and a digit fit in 64
  // bits (a 32-bit machine has no wider integer).
  std::int64_t magnitude = 0;
  const std::int64_t far = std::int64_t{1} << 40;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return {true, 0};  // a sign behind the digits
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > far) magnitude = far;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return {true, 0};
  return {false, static_cast<std::int32_t>(value)};
}

std::int32_t expected_truncation(double value) {
  const double two_63 = std::ldexp(1.0, 63);
  if (std::isnan(value) || std::fabs(value) >= two_63) return 0;  // -2^63 has low bits 0
  // The low 32 bits as a residue in [-2^31, 2^31): fmod is exact.
  double low = std::fmod(std::trunc(value), 4294967296.0);
  if (low < 0) low += 4294967296.0;
  // 3000000000 becomes -1294967296; -3000000000 was first raised to 1294967296 and stays.
  if (low >= 2147483648.0) low -= 4294967296.0;
  return static_cast<std::int32_t>(low);
}

}  // namespace jdcheck
