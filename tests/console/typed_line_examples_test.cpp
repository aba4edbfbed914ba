// Each typed answer, followed by CR LF, read by one input statement into an integer, a
// single, a double and a text of length 1.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "input_fixture.h"

namespace jd {
namespace {

// What one statement leaves: a value, the item as it was, or a condition.
struct Outcome {
  // Value and Unchanged both require a read without a condition; they differ in whether the item
  // was stored to.
  enum Kind { Value, Unchanged, Condition } kind;
  // A double holds every 32-bit integer, single and character code exactly, so one field serves
  // the four item kinds and can be compared for equality.
  double value = 0;  // a number, or the code of the text's one character
  int condition = 0;
};
Outcome V(double v) { return {Outcome::Value, v, 0}; }
// The cast through unsigned char keeps codes above 127 from turning negative; the test converts
// the character it read in the same way.
Outcome T(char c) {
  return {Outcome::Value, static_cast<double>(static_cast<unsigned char>(c)), 0};
}
Outcome C(int number) { return {Outcome::Condition, 0, number}; }
const Outcome U{Outcome::Unchanged, 0, 0};

struct Example {
  std::string input;  // what the statement finds: typed lines, each with its CR LF
  Outcome integer, single, real, text;
};
// GoogleTest finds this function by its argument's type and shows the typed input, escaped, as the
// parameter of a failing case.
void PrintTo(const Example& e, std::ostream* os) { *os << ::testing::PrintToString(e.input); }

std::string line(const std::string& typed) { return typed + "\r\n"; }

// No example expects 777 or #, so an item that still holds its starting value was not stored to.
constexpr std::int32_t kIntegerBefore = 777;
constexpr float kSingleBefore = 777.0f;
constexpr double kDoubleBefore = 777.0;
constexpr char kTextBefore = '#';

template <typename Item>
void expect_outcome(const Outcome& want, RuntimeCondition got, double value, Item before,
                    const char* kind) {
  switch (want.kind) {
    // After a condition the item's content is not checked, so these examples promise nothing about
    // it.
    case Outcome::Condition: EXPECT_EQ(condition_number(got), want.condition) << kind; return;
    case Outcome::Unchanged:
      EXPECT_EQ(got, kNoCondition) << kind;
      EXPECT_EQ(value, static_cast<double>(before)) << kind << " should keep its value";
      return;
    case Outcome::Value:
      EXPECT_EQ(got, kNoCondition) << kind << " got condition " << condition_number(got);
      EXPECT_EQ(value, want.value) << kind;
      return;
  }
}

class TypedLine : public ::testing::TestWithParam<Example> {};

TEST_P(TypedLine, GivesTheValueOrConditionOfEachItemKind) {
  const Example& e = GetParam();
  {
    test::InputUnit in(test::answers_holding(e.input));
    std::int32_t item = kIntegerBefore;
    RuntimeCondition got = in.read(item);
    expect_outcome(e.integer, got, item, kIntegerBefore, "integer");
  }
  {
    test::InputUnit in(test::answers_holding(e.input));
    float item = kSingleBefore;
    RuntimeCondition got = in.read(item);
    expect_outcome(e.single, got, item, kSingleBefore, "single");
  }
  {
    test::InputUnit in(test::answers_holding(e.input));
    double item = kDoubleBefore;
    RuntimeCondition got = in.read(item);
    expect_outcome(e.real, got, item, kDoubleBefore, "double");
  }
  {
    test::InputUnit in(test::answers_holding(e.input));
    std::string item(1, kTextBefore);
    RuntimeCondition got = in.read(item);
    expect_outcome(e.text, got, static_cast<unsigned char>(item[0]),
                   static_cast<unsigned char>(kTextBefore), "text");
  }
}

// An integer item drops the fraction toward zero, so -12.7 gives -12 and .5 gives 0. It takes 1e3
// but not 1-5, the exponent form without a letter, which the real kinds read as 1e-5. A repeat
// count makes a bare 5 unusable for a text, yet *5 has no count and is plain text to it.
INSTANTIATE_TEST_SUITE_P(
    Answers, TypedLine,
    ::testing::Values(Example{line("2007"), V(2007), V(2007), V(2007), T('2')},
                      Example{line("   2007   "), V(2007), V(2007), V(2007), T('2')},
                      Example{line("2007,"), V(2007), V(2007), V(2007), T('2')},
                      Example{line("2007/"), V(2007), V(2007), V(2007), T('2')},
                      Example{line("2007 35"), V(2007), V(2007), V(2007), T('2')},
                      Example{line(","), U, U, U, U}, Example{line("   ,5"), U, U, U, U},
                      Example{line("/"), U, U, U, U}, Example{line("2*5"), V(5), V(5), V(5), C(59)},
                      Example{line("0*5"), V(5), V(5), V(5), C(59)},
                      Example{line("2*"), U, U, U, U}, Example{line("2* 5"), U, U, U, U},
                      Example{line("12*"), U, U, U, U},
                      Example{line("*5"), C(59), C(59), C(59), T('*')},
                      Example{line("+12"), V(12), V(12), V(12), T('+')},
                      Example{line("12."), V(12), V(12), V(12), T('1')},
                      Example{line("12.7"), V(12), V(12.7f), V(12.7), T('1')},
                      Example{line("-12.7"), V(-12), V(-12.7f), V(-12.7), T('-')},
                      Example{line("1e3"), V(1000), V(1000), V(1000), T('1')},
                      Example{line("1q3"), V(1000), V(1000), V(1000), T('1')},
                      Example{line("1.5d0"), V(1), V(1.5), V(1.5), T('1')},
                      Example{line(".5"), V(0), V(0.5), V(0.5), T('.')},
                      Example{line("1-5"), C(64), V(1e-5f), V(1e-5), T('1')},
                      Example{line("1e"), V(1), V(1), V(1), T('1')}));

// Most rows fail for the numeric kinds while the text takes the first character. A bare word is a
// syntax error, 59, but a closed quoted text is well formed and fails only in conversion, 64. The
// row with an empty line first shows that a blank record is skipped in the search for a value, and
// '' stores a blank.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TypedLine,
    ::testing::Values(Example{line("1e+"), C(59), C(59), C(59), T('1')},
                      Example{line("5-"), C(59), C(59), C(59), T('5')},
                      Example{line("--5"), C(59), C(59), C(59), T('-')},
                      Example{line("."), C(59), C(59), C(59), T('.')},
                      Example{line("+"), C(59), C(59), C(59), T('+')},
                      Example{line("abc"), C(59), C(59), C(59), T('a')},
                      Example{line("12abc"), C(59), C(59), C(59), T('1')},
                      Example{line("S"), C(59), C(59), C(59), T('S')},
                      Example{line("0x10"), C(59), C(59), C(59), T('0')},
                      Example{line("Inf"), C(59), C(59), C(59), T('I')},
                      Example{line("NaN"), C(59), C(59), C(59), T('N')},
                      Example{line("") + line("12"), V(12), V(12), V(12), T('1')},
                      Example{line("s\xC3\xAC"), C(59), C(59), C(59), T('s')},  // «sì» in UTF-8
                      Example{line("'s'"), C(64), C(64), C(64), T('s')},
                      Example{line("\"s\""), C(64), C(64), C(64), T('s')},
                      Example{line("'it''s'"), C(64), C(64), C(64), T('i')},
                      Example{line("''"), C(64), C(64), C(64), T(' ')}));

// Plain digits beyond 32 bits are refused for an integer, but a number with an exponent keeps its
// low 32 bits: 3000000000 - 4294967296 = -1294967296, and 10000000000 - 2 * 4294967296 =
// 1410065408. 1e39 leaves 0 there, overflows a single and fits a double. An input that begins with
// \x1A ends like an empty one, with 24 for all four kinds.
INSTANTIATE_TEST_SUITE_P(
    LogicalComplexAndRange, TypedLine,
    ::testing::Values(Example{line("T"), V(-1), V(-1), V(-1), T('T')},
                      Example{line(".true."), V(-1), V(-1), V(-1), T('.')},
                      Example{line("Trento"), V(-1), V(-1), V(-1), T('T')},
                      Example{line("F"), V(0), V(0), V(0), T('F')},
                      Example{line("f5"), V(0), V(0), V(0), T('f')},
                      Example{line("(5,6)"), V(5), V(5), V(5), T('(')},
                      Example{line("(5)"), V(5), C(59), C(59), T('(')},
                      Example{line(")"), C(59), C(59), C(59), T(')')},
                      Example{line("2*'x'"), C(64), C(64), C(64), T('x')},
                      Example{line("2*s"), C(59), C(59), C(59), C(59)},
                      Example{line("2147483648"), C(64), V(2147483648.0f), V(2147483648.0), T('2')},
                      Example{line("3e9"), V(-1294967296), V(3e9f), V(3e9), T('3')},
                      Example{line("1e10"), V(1410065408), V(1e10f), V(1e10), T('1')},
                      Example{line("1e39"), V(0), C(64), V(1e39), T('1')},
                      Example{line("1e400"), C(64), C(64), C(64), T('1')},
                      Example{line("\x1A"), C(24), C(24), C(24), C(24)},
                      Example{"", C(24), C(24), C(24), C(24)}));

}  // namespace
}  // namespace jd
