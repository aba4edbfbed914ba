// The integer conversion: an optional sign and digits into a 32-bit integer.
#include "console/integer_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace jd {
namespace {

TEST(IntegerConversion, TakesEveryValueOfThe32BitRange) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  // Length is no reason to refuse: ten thousand leading zeros before a 7 still give 7. The
  // magnitude 2147483648 is one above INT32_MAX, so it is accepted with a minus sign and refused
  // without one.
  const Case cases[] = {
      {"2007", 2007},
      {"+12", 12},
      {"-12", -12},
      {"0", 0},
      {"-0", 0},
      {"+0", 0},
      {"0000000000000000000000000000000000000012", 12},
      {"-000000000000000000000000000002147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {std::string(10000, '0') + "7", 7},
  };
  for (const Case& c : cases) {
    // No row expects 99, so an item that was never written shows up.
    std::int32_t out = 99;
    EXPECT_EQ(convert_integer(c.text, out), kNoCondition) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

TEST(IntegerConversion, RefusesWhatIsOutsideTheRangeOrNotSignAndDigits) {
  // Covers values just past both ends of the range, signs that are doubled, misplaced or alone,
  // and forms that a real number may take. Blanks count as errors too, in front or behind.
  const std::string refused[] = {
      "2147483648",
      "-2147483649",
      "4294967296",
      "4294967306",  // 4294967306 wraps to 10 in 32 bits
      "99999999999999999999999999",
      "18446744073709551626",  // wraps to 10 in 64 bits
      std::string(10000, '9'),
      "1-5",
      "12+",
      "1+2",
      "-1-",
      "--5",
      "+-5",
      "+",
      "-",
      "",  // signs behind the first digit
      "1.5",
      "12.",
      "1e3",
      "1d0",
      " 1",
      "1 ",
      "0x10",
  };
  for (const std::string& text : refused) {
    // A refused text must leave the item untouched, which the 99 makes visible.
    std::int32_t out = 99;
    EXPECT_EQ(convert_integer(text, out), condition::kConversionError) << '"' << text << '"';
    EXPECT_EQ(out, 99) << "the item must keep its value: " << text;
  }
}

}  // namespace
}  // namespace jd
