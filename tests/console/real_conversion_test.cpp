// The real conversion: free-form numbers rounded to nearest single and double values.
#include "console/real_conversion.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

namespace jd {
namespace {

template <typename T>
struct Case {
  const char* text;
  T value;
};
template <typename T>
void PrintTo(const Case<T>& c, std::ostream* os) {
  // ctest pads every line of a run to its longest test name, of which this is a part.
  constexpr std::size_t kShown = 32;
  const std::string_view text = c.text;
  if (text.size() <= kShown)
    *os << '"' << text << '"';
  else
    *os << '"' << text.substr(0, kShown) << "...\" (" << text.size() << " characters)";
}
using RealCase = Case<double>;
using SingleCase = Case<float>;

// Shared by both precisions. The comparison is exact, because a result one unit off in the last
// place is a failure.
template <typename T>
void expect_nearest(const Case<T>& c, RuntimeCondition (*convert)(std::string_view, T&)) {
  // No case expects -99, so a conversion that reports success without storing anything is noticed.
  T out = -99;
  ASSERT_EQ(convert(c.text, out), kNoCondition) << c.text;
  EXPECT_EQ(out, c.value) << c.text;
  // -0.0 and 0.0 compare equal, so the sign needs a check of its own. It is what shows that "-0"
  // gives positive zero.
  EXPECT_EQ(std::signbit(out), std::signbit(c.value)) << c.text;
}

class DoubleConversion : public ::testing::TestWithParam<RealCase> {};
TEST_P(DoubleConversion, GivesTheNearestDouble) { expect_nearest(GetParam(), convert_double); }

// A sign after the mantissa begins the exponent even without a letter: "-7.25-1" is -7.25 times
// 10^-1, or -0.725. Leading zeros of an exponent carry no weight, however many there are, so the
// long form of 2.5e3 is still 2500.
INSTANTIATE_TEST_SUITE_P(
    Forms, DoubleConversion,
    ::testing::Values(RealCase{"2007", 2007.0}, RealCase{"+12", 12.0}, RealCase{"12.", 12.0},
                      RealCase{"12.7", 12.7}, RealCase{"-12.7", -12.7}, RealCase{".5", 0.5},
                      RealCase{"5.", 5.0}, RealCase{"-.5", -0.5}, RealCase{"000000001.5", 1.5},
                      // exponent letters D, E and Q in either case, with or without a sign
                      RealCase{"1e3", 1000.0}, RealCase{"1E3", 1000.0}, RealCase{"1q3", 1000.0},
                      RealCase{"1Q-2", 0.01}, RealCase{"1.5d0", 1.5}, RealCase{"1.5D+1", 15.0},
                      RealCase{"2.5e0000000000000000000000003", 2500.0},
                      // a signed exponent without a letter
                      RealCase{"1-5", 1e-5}, RealCase{"2.5+3", 2500.0}, RealCase{"-7.25-1", -0.725},
                      // a letter without digits is the exponent 0
                      RealCase{"1e", 1.0}, RealCase{"1.e", 1.0}, RealCase{"-2d", -2.0},
                      // zero is positive zero whatever the sign
                      RealCase{"0", 0.0}, RealCase{"-0", 0.0}, RealCase{"-0.000e5", 0.0},
                      RealCase{"-0.", 0.0}, RealCase{"2147483648", 2147483648.0},
                      RealCase{"3e9", 3e9}, RealCase{"1e39", 1e39}, RealCase{"0.1", 0.1},
                      RealCase{"2454121.8333333335", 2454121.8333333335}));

// The smallest subnormal is about 4.94e-324 and half of it about 2.47e-324. So 3e-324 rounds up to
// it and 2e-324 down to zero, which is positive even for "-2e-324". Exponents too long for any
// integer type must not wrap around: a huge negative one gives zero, and a zero mantissa stays
// zero whatever its exponent.
INSTANTIATE_TEST_SUITE_P(
    RangeEnds, DoubleConversion,
    ::testing::Values(
        RealCase{"1.7976931348623157e308", DBL_MAX}, RealCase{"-1.7976931348623157e308", -DBL_MAX},
        RealCase{"1.7976931348623158e308", DBL_MAX},
        // just below the halfway point between the largest double and 2^1024
        RealCase{"17976931348623158079372897140530341507993413271003782693617377898044496829276475"
                 "09466490179775872070963302864166928879109465555478519404026306574886715058206819"
                 "08902000708383676273854845817711531764475730270069855571366959622842914819860834"
                 "936475292719074168444365510704342711559699508093042880177904174497791",
                 DBL_MAX},
        RealCase{"2.2250738585072014e-308", DBL_MIN},
        RealCase{"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        RealCase{"3e-324", std::numeric_limits<double>::denorm_min()},
        RealCase{"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
        // below half the smallest subnormal: zero
        RealCase{"2e-324", 0.0}, RealCase{"-2e-324", 0.0}, RealCase{"1e-400", 0.0},
        RealCase{"-1e-999999999999", 0.0}, RealCase{"1e-99999999999999999999999999", 0.0},
        RealCase{"0e999999999999", 0.0}, RealCase{"0.0e99999999999999999999999999", 0.0}));

TEST(DoubleConversion, RefusesEveryMagnitudeThatRoundsTo2To1024) {
  // The halfway number differs from the accepted one in RangeEnds only in its last digit, 2
  // instead of 1. The exponent 2147483648 is one more than a 32-bit integer holds; wrapped to a
  // negative number it would wrongly give zero.
  const char* too_large[] = {
      "1.7976931348623159e308",
      "-1.7976931348623159e308",
      // exactly halfway between the largest double and 2^1024: the tie goes to 2^1024
      "17976931348623158079372897140530341507993413271003782693617377898044496829276475"
      "09466490179775872070963302864166928879109465555478519404026306574886715058206819"
      "08902000708383676273854845817711531764475730270069855571366959622842914819860834"
      "936475292719074168444365510704342711559699508093042880177904174497792",
      "1e309",
      "1e400",
      "1e999999999999",
      "-1e99999999999999999999999999",
      "1e+2147483648",
  };
  for (const char* text : too_large) {
    // A value that no conversion here could give, so a store made before the refusal is seen.
    double out = 42.0;
    EXPECT_EQ(convert_double(text, out), condition::kConversionError) << text;
    EXPECT_EQ(out, 42.0) << "the item must keep its value: " << text;
  }
}

class SingleConversion : public ::testing::TestWithParam<SingleCase> {};
TEST_P(SingleConversion, GivesTheNearestSingle) { expect_nearest(GetParam(), convert_single); }

// 1.000000059604644775390625 is exactly halfway between 1 and the next single. The extra digit far
// behind it is lost in a double, and the tie would then go to the even 1.0f. In the same way
// 16777217, which is 2^24 + 1, is a tie that goes to 16777216, while the smallest addition lifts
// it to 16777218.
INSTANTIATE_TEST_SUITE_P(
    Forms, SingleConversion,
    ::testing::Values(
        SingleCase{"12.7", 12.7f}, SingleCase{"-12.7", -12.7f}, SingleCase{"1-5", 1e-5f},
        SingleCase{"1q3", 1000.0f}, SingleCase{"1.5d0", 1.5f}, SingleCase{".5", 0.5f},
        SingleCase{"1e", 1.0f}, SingleCase{"-0", 0.0f}, SingleCase{"3e9", 3e9f},
        SingleCase{"2147483648", 2147483648.0f},
        // rounded once, straight to single: going through the nearest double would give 1.0f
        SingleCase{"1.000000059604644775390625000000001", 1.00000011920928955078125f},
        SingleCase{"0.1", 0.1f}, SingleCase{"16777217", 16777216.0f},
        SingleCase{"16777217.00000000000000000000000001", 16777218.0f}));

// The smallest subnormal is about 1.4e-45, so 7.1e-46 lies just above its half and 7e-46 just
// below. At the upper end the limit is a decimal bound slightly beyond the largest single, and the
// bound itself is still accepted.
INSTANTIATE_TEST_SUITE_P(
    RangeEnds, SingleConversion,
    ::testing::Values(SingleCase{"3.4028234663852886e38", FLT_MAX},
                      SingleCase{"-3.4028234663852886e38", -FLT_MAX},
                      // the bound itself is still the largest single
                      SingleCase{"3.4028235677973362e38", FLT_MAX},
                      SingleCase{"3.40282356779733619999999999e38", FLT_MAX},
                      SingleCase{"1.17549435e-38", FLT_MIN},
                      SingleCase{"1.4e-45", std::numeric_limits<float>::denorm_min()},
                      SingleCase{"7.1e-46", std::numeric_limits<float>::denorm_min()},
                      SingleCase{"7e-46", 0.0f}, SingleCase{"-7e-46", 0.0f},
                      SingleCase{"1e-46", 0.0f},
                      SingleCase{"0.00000000000000000000000000000000000000000000000001", 0.0f},
                      SingleCase{"1e-999999999999", 0.0f}, SingleCase{"0e999999999999", 0.0f}));

TEST(SingleConversion, RefusesEveryMagnitudeAboveTheBound) {
  // The bound lies a little below the halfway point 3.4028235677973366e38. A text between the two
  // is refused although the largest single is the nearest one, so plain rounding to nearest does
  // not describe this limit. The long integer with e-10 has to be judged by its whole value, not
  // by its exponent alone.
  const char* too_large[] = {
      "3.40282356779733620000001e38",
      "-3.40282356779733620000001e38",
      "3.4028235677973366e38",  // halfway between the largest single and 2^128
      "3.4028236692093846e38",  // 2^128
      "3.5e38",
      "1e39",
      "1000000000000000000000000000000000000000000000000000000000000e-10",
      "1e999999999999",
      "1e400",
  };
  for (const char* text : too_large) {
    float out = 42.0f;
    EXPECT_EQ(convert_single(text, out), condition::kConversionError) << text;
    EXPECT_EQ(out, 42.0f) << "the item must keep its value: " << text;
  }
}

TEST(RealConversion, RefusesWhatIsNotADecimalNumber) {
  // The scan already refuses most of these; the conversion must not take them either,
  // and in particular none of the forms std::from_chars itself would accept.
  const char* malformed[] = {"",      "+",   "-",    ".",     "+.",    "e5",    ".e5",
                             "1e+",   "1e-", "1.5.", "1x",    "1e5-3", "1-5.3", "1-5e3",
                             "1 ",    " 1",  "0x10", "inf",   "INF",   "nan",   "Infinity",
                             "1d+-5", "--5", "1+",   "1e5e5", "1,5",   "1p3",   "+-1"};
  for (const char* text : malformed) {
    double d = 42.0;
    float f = 42.0f;
    // Both precisions must agree on what a number is, so each text goes through both.
    EXPECT_EQ(convert_double(text, d), condition::kConversionError) << '"' << text << '"';
    EXPECT_EQ(convert_single(text, f), condition::kConversionError) << '"' << text << '"';
    EXPECT_EQ(d, 42.0);
    EXPECT_EQ(f, 42.0f);
  }
}

TEST(RealConversion, LongMantissasAreRoundedFromEveryDigit) {
  // 2^53 + 1 is halfway between two doubles: only digits far beyond the 800th decide.
  const std::string halfway = "9007199254740993." + std::string(1000, '0');
  double d = 0;
  ASSERT_EQ(convert_double(halfway, d), kNoCondition);
  EXPECT_EQ(d, 9007199254740992.0);
  ASSERT_EQ(convert_double(halfway + "1", d), kNoCondition);
  EXPECT_EQ(d, 9007199254740994.0);
  // The tie is broken by magnitude, so the negative number moves away from zero in the same way.
  ASSERT_EQ(convert_double("-" + halfway + "1", d), kNoCondition);
  EXPECT_EQ(d, -9007199254740994.0);

  // 10,000 digits of 10/3, and 1 written with 10,000 digits and a matching exponent.
  ASSERT_EQ(convert_double("3." + std::string(9999, '3'), d), kNoCondition);
  EXPECT_EQ(d, 10.0 / 3.0);
  // The mantissa is 10^9999, far beyond any double, and only together with its exponent becomes 1.
  // Neither part may be refused by itself.
  ASSERT_EQ(convert_double("1" + std::string(9999, '0') + "e-9999", d), kNoCondition);
  EXPECT_EQ(d, 1.0);
  // The reverse case: 25 times 10^-10001, scaled by 10^10000, is 2.5.
  ASSERT_EQ(convert_double("0." + std::string(9999, '0') + "25e10000", d), kNoCondition);
  EXPECT_EQ(d, 2.5);
  float f = 0;
  ASSERT_EQ(convert_single("3." + std::string(9999, '3'), f), kNoCondition);
  EXPECT_EQ(f, 10.0f / 3.0f);
}

TEST(RealConversion, RoundsToNearestWhateverTheCurrentRoundingMode) {
  // In each of these modes ordinary arithmetic would push an inexact result to one side. The
  // negative number is there because upward and downward change roles with the sign.
  const int modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  for (int mode : modes) {
    ASSERT_EQ(std::fesetround(mode), 0);
    double d = 0;
    float f = 0;
    double negative = 0;
    // The results are only collected while the unusual mode is in force; all their checks wait
    // until it is gone.
    RuntimeCondition dc = convert_double("0.3", d);
    RuntimeCondition dn = convert_double("-0.7", negative);
    RuntimeCondition fc = convert_single("0.3", f);
    // Read before the reset below, which would otherwise hide a mode changed by the conversions.
    int mode_after = std::fegetround();
    // Restored before the checks, so that neither they nor later tests run in a directed mode.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(mode_after, mode) << "the caller's rounding mode is left as it was";
    EXPECT_EQ(dc, kNoCondition);
    EXPECT_EQ(dn, kNoCondition);
    EXPECT_EQ(fc, kNoCondition);
    EXPECT_EQ(d, 0.3) << "mode " << mode;
    EXPECT_EQ(negative, -0.7) << "mode " << mode;
    EXPECT_EQ(f, 0.3f) << "mode " << mode;
  }
}

// The fraction is dropped towards zero, then the low 32 bits are taken as a signed number. So 3e9
// gives 3000000000 - 4294967296 = -1294967296, and 1e10 gives 10000000000 - 2 * 4294967296 =
// 1410065408. What does not fit 64 bits, infinities and NaN included, counts as -2^63, whose low
// 32 bits are 0.
TEST(TruncateToInt32, KeepsTheLow32BitsOfThe64BitInteger) {
  struct Case {
    double value;
    std::int32_t stored;
  };
  // 4294967295.9 becomes 2^32 - 1, whose 32 bits are all set, which reads as -1. The largest
  // double below 2^63 is 2^63 - 1024, so it leaves -1024.
  const Case cases[] = {
      {12.7, 12},
      {-12.7, -12},
      {0.5, 0},
      {-0.5, 0},
      {2147483647.9, 2147483647},
      {2147483648.0, INT32_MIN},
      {-2147483648.5, INT32_MIN},
      {4294967295.9, -1},
      {3e9, -1294967296},
      {1e10, 1410065408},
      {9223372036854774784.0, -1024},  // the largest double below 2^63
      {-9223372036854775808.0, 0},     // -2^63 itself
      {9223372036854775808.0, 0},      // 2^63 and beyond give -2^63
      {1e30, 0},
      {-1e30, 0},
      {std::numeric_limits<double>::infinity(), 0},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(truncate_to_int32(c.value), c.stored) << c.value;
}

}  // namespace
}  // namespace jd
