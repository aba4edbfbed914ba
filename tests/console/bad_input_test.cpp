// Whatever bytes come in, a statement gives the value or the condition that the input
// rules say: every byte value, a line of 10 MB, answers of 10,000 digits, an unclosed
// quote at the end of the input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "input_fixture.h"

namespace jd {
namespace {

using test::read_one;
using test::read_text;

struct Expect {
  enum Kind { Value, Unchanged, Condition } kind;
  double value = 0;
  int condition = 0;
};
Expect value(double v) { return {Expect::Value, v, 0}; }
Expect failure(int n) { return {Expect::Condition, 0, n}; }
const Expect kUnchanged{Expect::Unchanged, 0, 0};

bool is_digit(int b) { return b >= '0' && b <= '9'; }

// A line holding only the byte b, read into a number.
Expect number_alone(int b) {
  switch (b) {
    case ' ':
    case '\t':
    case '\n':  // a blank line (a LF makes two), then the end of the input
    case 0x1A:  // control-Z alone ends the input
    case '\'':
    case '"':  // a text that is never closed
    case '(':  // a complex constant whose number never comes
      return failure(24);
    case ',':
    case '/': return kUnchanged;
    case 'T':
    case 't': return value(-1);
    case 'F':
    case 'f': return value(0);
    default: return is_digit(b) ? value(b - '0') : failure(59);
  }
}

// A line holding only the byte b, read into a text of length 1.
Expect text_alone(int b) {
  switch (b) {
    case ' ':
    case '\t':
    case '\n':
    case 0x1A:
    case '\'':
    case '"': return failure(24);
    case ',':
    case '/': return kUnchanged;
    case '\0': return value(' ');  // a bare text ends at NUL: empty, stored as a blank
    default: return value(b);
  }
}

// The line "1" and the byte b, read into an integer.
Expect behind_a_digit(int b) {
  switch (b) {
    case ' ':
    case '\t':
    case ',':
    case '/':
    case ')':
    case '\n': return value(1);
    case '.':
    case 'D':
    case 'E':
    case 'Q':
    case 'd':
    case 'e':
    case 'q': return value(1);
    case '*': return kUnchanged;  // 1* is a null value
    default: return is_digit(b) ? value(10 + b - '0') : failure(59);
  }
}

template <typename T>
void expect(const Expect& want, const test::Read<T>& got, double held, double before, int b) {
  if (want.kind == Expect::Condition) {
    EXPECT_EQ(condition_number(got.condition), want.condition) << "byte " << b;
    return;
  }
  EXPECT_EQ(got.condition, kNoCondition) << "byte " << b;
  EXPECT_EQ(held, want.kind == Expect::Value ? want.value : before) << "byte " << b;
}

TEST(EveryByte, AloneOnALine) {
  for (int b = 0; b < 256; ++b) {
    const std::string input = std::string(1, static_cast<char>(b)) + "\r\n";
    auto integer = read_one(input, std::int32_t{777});
    expect(number_alone(b), integer, integer.item, 777, b);
    auto single = read_one(input, 777.0f);
    expect(number_alone(b), single, single.item, 777, b);
    auto real = read_one(input, 777.0);
    expect(number_alone(b), real, real.item, 777, b);
    auto text = read_text(input, 1);
    expect(text_alone(b), text, static_cast<unsigned char>(text.item[0]), '#', b);
  }
}

TEST(EveryByte, BehindTheFirstDigitOfANumber) {
  for (int b = 0; b < 256; ++b) {
    auto integer = read_one("1" + std::string(1, static_cast<char>(b)) + "\r\n", std::int32_t{777});
    expect(behind_a_digit(b), integer, integer.item, 777, b);
  }
}

TEST(EveryByte, InsideADelimitedTextIsKeptAsItCame) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    auto got = read_text("'a" + std::string(1, c) + "z'\r\n", 3);
    std::string want = "a" + std::string(1, c) + "z";
    if (c == '\'') want = "a  ";  // the text closes behind the a
    if (c == '\n') want = "az ";  // the record ends there and adds nothing
    EXPECT_EQ(got.condition, kNoCondition) << "byte " << b;
    EXPECT_EQ(got.item, want) << "byte " << b;
  }
}

TEST(LongInput, ALineOf10MegabytesGivesItsValue) {
  constexpr std::size_t kTenMegabytes = 10u << 20;
  const std::string blanks_then_five = std::string(kTenMegabytes, ' ') + "5\r\n";
  const std::string zeros_then_seven = std::string(kTenMegabytes, '0') + "7\r\n";
  const std::string ones = std::string(kTenMegabytes, '1') + "\r\n";
  struct Case {
    const std::string& input;
    Expect integer, real, text;
  };
  const Case cases[] = {
      {blanks_then_five, value(5), value(5), value('5')},
      // far too long for a text; as a number too large, or leading zeros of a small one
      {zeros_then_seven, value(7), value(7), failure(59)},
      {ones, failure(64), failure(64), failure(59)},
  };
  for (const Case& c : cases) {
    // From a file, so that the test need not feed a pipe while the statement reads it.
    test::InputUnit for_integer(test::file_holding(c.input));
    test::Read<std::int32_t> integer{0, 777};
    integer.condition = for_integer.read(integer.item);
    expect(c.integer, integer, integer.item, 777, 0);
    EXPECT_EQ(for_integer.unit.input.record.size(), 16u << 20);

    test::InputUnit for_real(test::file_holding(c.input));
    test::Read<double> real{0, 777};
    real.condition = for_real.read(real.item);
    expect(c.real, real, real.item, 777, 0);

    test::InputUnit for_text(test::file_holding(c.input));
    test::Read<std::string> text{0, "#"};
    text.condition = for_text.read(text.item);
    expect(c.text, text, static_cast<unsigned char>(text.item[0]), '#', 0);
  }
}

TEST(LongInput, AnswersOf10000Digits) {
  const std::string huge = "1" + std::string(9999, '0') + "\r\n";
  const std::string third = "0." + std::string(10000, '3') + "\r\n";
  const std::string almost_minus_one = "-." + std::string(10000, '9') + "\r\n";

  EXPECT_EQ(condition_number(read_one(huge, std::int32_t{0}).condition), 64);
  EXPECT_EQ(condition_number(read_one(huge, 0.0f).condition), 64);
  EXPECT_EQ(condition_number(read_one(huge, 0.0).condition), 64);
  EXPECT_EQ(condition_number(read_text(huge, 1).condition),
            59);  // a bare text of 10,000 characters

  EXPECT_EQ(read_one(third, 0.0).item, 1.0 / 3.0);
  EXPECT_EQ(read_one(third, 0.0f).item, 1.0f / 3.0f);
  EXPECT_EQ(read_one(third, std::int32_t{9}).item, 0);
  EXPECT_EQ(read_one(almost_minus_one, 0.0).item, -1.0);
  // the integer item truncates the nearest double, -1, not the typed number
  EXPECT_EQ(read_one(almost_minus_one, std::int32_t{9}).item, -1);
}

TEST(UnclosedQuote, AtTheEndOfTheInputIsTheEndOfTheFile) {
  const std::string inputs[] = {"'abc", "\"abc\r\n", "'", "'''"};
  for (const std::string& input : inputs) {
    EXPECT_EQ(condition_number(read_text(input, 1).condition), 24) << input;
    EXPECT_EQ(condition_number(read_one(input, 0.0).condition), 24) << input;
  }
  // the same from redirected standard input, read a byte at a time
  test::InputUnit in(test::file_holding("'abc"), test::kOnStandardInput);
  std::string text(1, '#');
  EXPECT_EQ(condition_number(in.read(text)), 24);
}

}  // namespace
}  // namespace jd
