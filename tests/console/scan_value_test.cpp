// Finding a value: repeat forms, texts, logical values, complex constants, numbers, and
// where one statement's value ends and the next statement's begins.
#include "console/scan_value.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <string>

#include "input_fixture.h"
#include "support/emulation.h"

namespace jd {
namespace {

using test::read_one;
using test::read_text;

// The number condition_number gives for a read that succeeds, so a table row can hold it beside
// 24, 59 and 64.
constexpr int kNone = 0;

TEST(RepeatForm, TheCountIsAnIntegerAndTheValueFollowsTheAsterisk) {
  struct Case {
    const char* input;
    int condition;
    std::int32_t item;  // what an integer item then holds (it held 777)
    std::int32_t count;
  };
  // Condition 64 marks a count made of number characters that does not convert to a 32-bit
  // integer, 59 one that is malformed, such as a lone sign. In 2*3*4 the count 2 is already stored
  // when the second asterisk is refused.
  const Case cases[] = {
      {"3*7\r\n", kNone, 7, 3},
      {"0*7\r\n", kNone, 7, 0},
      {"-2*7\r\n", kNone, 7, -2},
      {"+2*-7\r\n", kNone, -7, 2},
      {"00000000000000000002*7\r\n", kNone, 7, 2},
      {"2*T\r\n", kNone, -1, 2},
      {"2*(5,6)\r\n", kNone, 5, 2},
      {"2*,5\r\n", kNone, 777, 2},   // r* followed by a comma: null
      {"2*\t5\r\n", kNone, 777, 2},  // ... by a tab
      {"2*/\r\n", kNone, 777, 2},    // a slash after the count
      {"2147483647*7\r\n", kNone, 7, 2147483647},
      {"-2147483648*7\r\n", kNone, 7, INT32_MIN},
      {"2147483648*7\r\n", 64, 777, 0},  // a count outside the 32-bit range
      {"1.5*7\r\n", 64, 777, 0},
      {"1e2*7\r\n", 64, 777, 0},
      {"1-2*7\r\n", 64, 777, 0},
      {"+*7\r\n", 59, 777, 0},
      {"*7\r\n", 59, 777, 0},
      {"2*3*4\r\n", 59, 777, 2},
      {"2*x\r\n", 59, 777, 2},
  };
  for (const Case& c : cases) {
    test::InputUnit in(test::pipe_holding(c.input));
    // 777 is in none of the inputs, so finding it afterwards shows that nothing was stored: a null
    // value or a failure.
    std::int32_t item = 777;
    EXPECT_EQ(condition_number(in.read(item)), c.condition) << c.input;
    EXPECT_EQ(item, c.item) << c.input;
    // With condition 64 it is the count itself that failed, so repeat_count is not compared and
    // the 0 in those rows is only filler.
    if (c.condition != 64) {
      EXPECT_EQ(in.unit.input.scan.repeat_count, c.count) << c.input;
    }
  }
}

// Without a count a bare text is accepted, but after one it is condition 59, even for T, which a
// numeric item would take as a logical value. Nothing after the asterisk is a null value, so the
// item keeps its three # characters.
TEST(RepeatForm, ATextItemTakesOnlyADelimitedTextAfterTheCount) {
  EXPECT_EQ(read_text("2*'ab'\r\n", 3).item, "ab ");
  EXPECT_EQ(read_text("2*\"a'\"\r\n", 3).item, "a' ");
  EXPECT_EQ(read_text("12*\r\n", 3).item, "###");
  EXPECT_EQ(condition_number(read_text("2*ab\r\n", 3).condition), 59);
  EXPECT_EQ(condition_number(read_text("2*T\r\n", 3).condition), 59);
  // digits that do not end with an asterisk are a bare text for a text item
  EXPECT_EQ(read_text("1.5*3\r\n", 5).item, "1.5*3");
  EXPECT_EQ(read_text("2a*5\r\n", 4).item, "2a*5");
}

// Both reads must share one unit, because the scan state lives there: a count of 3 must not hand 7
// to the second read as well.
TEST(RepeatForm, IsForgottenAtTheNextStatement) {
  test::InputUnit in(test::pipe_holding("3*7\r\n8\r\n"));
  std::int32_t first = 0, second = 0;
  ASSERT_EQ(in.read(first), kNoCondition);
  ASSERT_EQ(in.read(second), kNoCondition);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, 8);
  EXPECT_EQ(in.unit.input.scan.repeat_count, 0);
}

TEST(DelimitedText, DoubledDelimitersRecordEndsAndTheOtherQuote) {
  struct Case {
    const char* input;
    std::size_t length;
    const char* stored;
  };
  // Blank records inside the quotes count for what they hold: a, an empty record, three blanks and
  // b make five characters, and one blank of padding fills the length of 6.
  const Case cases[] = {
      {"'it''s'\r\n", 5, "it's "},
      {"\"say \"\"hi\"\"\"\r\n", 8, "say \"hi\""},
      {"\"it's\"\r\n", 4, "it's"},
      {"'ab\r\ncd'\r\n", 4, "abcd"},  // a record end adds no character
      {"'a\r\n\r\n   \r\nb'\r\n", 6, "a   b "},
      {"'ab'\r\n'cd'\r\n", 5, "ab   "},  // a delimiter at a record's end closes the text
      {"'ab''\r\ncd'\r\n", 5, "ab'cd"},
      {"'' \r\n", 2, "  "},
      {"'abc'\r\n", 2, "ab"},  // the first n characters
      {"'  x  ',y\r\n", 7, "  x    "},
      {"'a,b/c d'\r\n", 7, "a,b/c d"},
  };
  for (const Case& c : cases) {
    auto got = read_text(c.input, c.length);
    EXPECT_EQ(got.condition, kNoCondition) << c.input;
    EXPECT_EQ(got.item, c.stored) << c.input;
  }
}

TEST(DelimitedText, Holds2049CharactersAtMost) {
  const std::string longest(kLongestText, 'x');
  auto got = read_text("'" + longest + "'\r\n", kLongestText);
  EXPECT_EQ(got.condition, kNoCondition);
  EXPECT_EQ(got.item, longest);
  // over two records, and with a doubled delimiter as the last character
  EXPECT_EQ(read_text("'" + longest.substr(0, 1000) + "\r\n" + longest.substr(1002) + "'''\r\n", 1)
                .condition,
            kNoCondition);
  // The limit applies to the text as typed, not to the item, which has length 1 here. One x more
  // makes 2050 characters; on the next line the doubled quote counts as one character and reaches
  // 2050 too.
  EXPECT_EQ(condition_number(read_text("'" + longest + "x'\r\n", 1).condition), 59);
  EXPECT_EQ(condition_number(read_text("'" + longest + "'''\r\n", 1).condition), 59);
}

TEST(DelimitedText, TheEndOfTheInputOrAFailingReadInsideIt) {
  EXPECT_EQ(condition_number(read_text("'abc\r\n", 1).condition), 24);
  EXPECT_EQ(condition_number(read_text("'abc", 1).condition), 24);
  EXPECT_EQ(condition_number(read_text("'abc\r\n\x1A\r\ndef'\r\n", 1).condition), 24);
  std::int32_t integer = 0;
  EXPECT_EQ(condition_number(read_one("'12\r\n", integer).condition), 24);

  test::Handle writer = platform::kNoHandle;
  test::InputUnit in(test::pipe_that_would_wait("'ab\n", &writer));  // the next read fails at once
  std::string text(1, '#');
  EXPECT_EQ(in.read(text), condition::kReadError);
  EXPECT_EQ(in.unit.last_system_error, static_cast<std::uint32_t>(test::would_wait_code()));
  test::close_handle(writer);
}

TEST(UndelimitedText, EndsAtBlankTabCommaSlashNulOrTheRecordsEnd) {
  // The string with the NUL needs its explicit length of 7, since construction from the bare
  // literal would stop at the NUL and lose the rest.
  const std::string ends[] = {
      "ab cd\r\n",   "ab\tcd\r\n", "ab,cd\r\n", "ab/cd\r\n", std::string("ab\0cd\r\n", 7),
      "ab\r\ncd\r\n"};
  for (const std::string& input : ends) EXPECT_EQ(read_text(input, 4).item, "ab  ") << input;
  // quotes and parentheses inside are ordinary characters
  EXPECT_EQ(read_text("a'b(c)\"\r\n", 7).item, "a'b(c)\"");
  EXPECT_EQ(read_text("(5,6)\r\n", 5).item, "(5   ");
  // Past the start of a record \x1A is an ordinary character and does not end the input.
  EXPECT_EQ(read_text("12\x1A\r\n", 4).item, "12\x1A ");
  EXPECT_EQ(read_text(std::string(kLongestText, 'y') + "\r\n", 1).item, "y");
  EXPECT_EQ(condition_number(read_text(std::string(kLongestText + 1, 'y') + "\r\n", 1).condition),
            59);
}

TEST(LogicalValue, OnlyTheLetterDecides) {
  struct Case {
    const char* input;
    double value;
  };
  const Case cases[] = {{".t\r\n", -1},   {".F.\r\n", 0}, {"t,5\r\n", -1}, {"Tx)\r\n", -1},
                        {"false\r\n", 0}, {"fT\r\n", 0},  {".Tf/\r\n", -1}};
  // The item starts at 5, so neither -1 nor 0 can be a leftover.
  for (const Case& c : cases) {
    auto got = read_one(c.input, 5.0);
    EXPECT_EQ(got.condition, kNoCondition) << c.input;
    EXPECT_EQ(got.item, c.value) << c.input;
  }
}

TEST(ComplexConstant, ARealItemTakesTheNumberOnlyWithTheRestOfTheConstant) {
  struct Case {
    const char* input;
    int condition;
  };
  // The second number is dropped but must still be well formed, under narrower rules than the
  // first: no blank before it, digits on both sides of a period, no signed exponent. Blanks and
  // record ends may come before the comma, but a record end before the closing parenthesis is
  // refused. 1e400 is beyond even a double, hence 64 for both kinds.
  const Case cases[] = {
      {"(5,0)\r\n", kNone},
      {"(5,9)\r\n", kNone},
      {"(5,6)junk\r\n", kNone},
      {"( 5\t ,6)\r\n", kNone},
      {"(5\r\n\r\n,6)\r\n", kNone},
      {"(\r\n5,6)\r\n", kNone},
      {"(5,-6.25e3)\r\n", kNone},
      {"(5,+6D2)\r\n", kNone},
      {"(5,6q7)\r\n", kNone},
      {"(5, 6)\r\n", 59},
      {"(5)\r\n", 59},
      {"(5,.5)\r\n", 59},
      {"(5,6.)\r\n", 59},
      {"(5,6e)\r\n", 59},
      {"(5,6e-1)\r\n", 59},
      {"(5,6\r\n)\r\n", 59},
      {"(5,6]\r\n", 59},
      {"(5;6)\r\n", 59},
      {"(5/6)\r\n", 59},
      {"(5,x)\r\n", 59},
      {"(5,)\r\n", 59},
      {"(5\r\n", 24},
      {"(5", 24},
      {"(\r\n", 24},
      {"(1e400,0)\r\n", 64},
  };
  for (const Case& c : cases) {
    auto single = read_one(c.input, 1.0f);
    EXPECT_EQ(condition_number(single.condition), c.condition) << c.input;
    auto real = read_one(c.input, 1.0);
    EXPECT_EQ(condition_number(real.condition), c.condition) << c.input;
    if (c.condition == kNone) {
      EXPECT_EQ(single.item, 5.0f) << c.input;
      EXPECT_EQ(real.item, 5.0) << c.input;
    }
  }
}

// Inputs that fail for a real item, such as (5) and (5, 6), succeed here because scanning stops
// after the first number. A second opening parenthesis is passed over, and 5.9 is cut to 5.
TEST(ComplexConstant, AnIntegerItemTakesTheNumberAndLooksNoFurther) {
  const char* inputs[] = {"(5)\r\n", "(5,x\r\n", "(5, 6)\r\n", "( (5.9\r\n", "(\r\n5\r\n"};
  for (const char* input : inputs) {
    auto got = read_one(input, std::int32_t{0});
    EXPECT_EQ(got.condition, kNoCondition) << input;
    EXPECT_EQ(got.item, 5) << input;
  }
}

TEST(NumericValue, MalformedNumbersAreSyntaxErrorsAndUnconvertibleOnesConversionErrors) {
  struct Case {
    const char* input;
    int condition;
  };
  // A sign straight after digits starts an exponent, so 1-5 means 1e-5. The last three rows
  // therefore pass the scan but carry a second exponent or a fractional one, which only the
  // conversion turns down.
  const Case cases[] = {
      {"1..5\r\n", 59},
      {"1ee5\r\n", 59},
      {"1e5e\r\n", 59},
      {"+-5\r\n", 59},
      {"1.5+\r\n", 59},
      {"1d-\r\n", 59},
      {"e5\r\n", 59},
      {"-e5\r\n", 59},
      {"1-e5\r\n", 59},
      {"1#\r\n", 59},
      {"1\x01\r\n", 59},
      {"1(\r\n", 59},
      // well formed, but not a decimal number the real conversion takes
      {"1e5-3\r\n", 64},
      {"1-5.3\r\n", 64},
      {"1-5e3\r\n", 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(condition_number(read_one(c.input, 0.0).condition), c.condition) << c.input;
    EXPECT_EQ(condition_number(read_one(c.input, 0.0f).condition), c.condition) << c.input;
  }
}

TEST(NumericValue, TinyAndHugeAnswersForASingle) {
  // This is 1e-51, below the smallest single, and it becomes 0 without a condition. The next input
  // is 1e50, above the largest single, and that is an error: only overflow is reported.
  auto tiny = read_one("0." + std::string(50, '0') + "1\r\n", 9.0f);
  EXPECT_EQ(tiny.condition, kNoCondition);
  EXPECT_EQ(tiny.item, 0.0f);
  EXPECT_EQ(condition_number(read_one("1" + std::string(60, '0') + "e-10\r\n", 9.0f).condition),
            64);
}

TEST(Statement, TakesOneValueAndDropsTheRestOfItsRecord) {
  test::InputUnit in(test::pipe_holding("12 34\r\n'ab\r\ncd' 9\r\n,7\r\n56\r\n"));
  std::int32_t first = 0, unchanged = 3, last = 0;
  std::string text(4, '#');
  ASSERT_EQ(in.read(first), kNoCondition);
  ASSERT_EQ(in.read(text), kNoCondition);
  ASSERT_EQ(in.read(unchanged), kNoCondition);
  ASSERT_EQ(in.read(last), kNoCondition);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(text, "abcd");
  EXPECT_EQ(unchanged, 3);
  EXPECT_EQ(last, 56);
}

// An address-space limit (RLIMIT_AS) is POSIX's.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
// The first statement of a unit, after the process has taken every block of memory it may
// still obtain: its record is read, then the value buffer cannot be had.
[[noreturn]] void first_statement_without_memory() {
  test::InputUnit in(test::pipe_holding("'s'\r\n"));
  const rlim_t bytes = rlim_t{256} << 20;
  struct rlimit limit = {bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
  for (std::size_t size = std::size_t{1} << 20; size >= 16; size /= 2) {
    void* volatile taken = nullptr;  // kept from the optimiser, which may drop unused blocks
    do taken = std::malloc(size);
    while (taken != nullptr);
  }
  char answer = '#';
  _exit(condition_number(perform_input_statement(in.unit, InputItem::of_text(&answer, 1))));
}

// EXPECT_EXIT runs the statement in a child process, so the limit and the exhausted heap do not
// touch the other tests.
TEST(StatementDeathTest, AValueBufferThatCannotBeHadIsCondition41) {
  if (!jdtest::kAddressSpaceLimitsApply) GTEST_SKIP() << jdtest::kWhyNoAddressSpaceLimit;
  EXPECT_EXIT(first_statement_without_memory(), ::testing::ExitedWithCode(41), "");
}
#endif

}  // namespace
}  // namespace jd
