#include "dialogue/datetojd.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>

#include "platform/processor/floating_point.h"

namespace jd {
namespace {

struct Instant {
  std::int32_t year, month, day;
  float hour, minute;
  double second;
};

// In the floating-point state that the program's start-up sets: on an x87 unit the C library's
// 64-bit precision would round each sum twice.
double julian_day(Instant t) {
  std::fenv_t saved;
  std::fegetenv(&saved);
  platform::set_double_precision();
  const double day = DATETOJD(t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::fesetenv(&saved);
  return day;
}

struct KnownDay {
  Instant typed;
  double expected;  // the shortest decimal text that reads back as the exact double
};

// Each row is compared as an exact double: the time terms are rounded one by one, so an
// instant that a careless sum puts one unit in the last place off fails here.
TEST(DateToJd, GivesTheJulianDayOfEachKnownInstant) {
  const KnownDay rows[] = {
      {{2000, 1, 1, 12, 0, 0}, 2451545.0},
      {{2000, 1, 1, 24, 0, 0}, 2451545.5},
      {{2000, 1, 1, 12, 0, 0.5}, 2451545.0000057872},
      {{2000, 1, 1, 12, 0, 75.25}, 2451545.000870949},
      {{2000, 1, 1, 0, 0, 0.000001}, 2451544.5},
      {{1999, 12, 31, 23, 59, 59.5}, 2451544.499994213},
      {{1957, 10, 4, 19, 26, 24}, 2436116.3099999996},
      {{1987, 4, 10, 19, 21, 0}, 2446896.30625},
      {{1582, 10, 15, 0, 0, 0}, 2299160.5},
      {{1582, 10, 4, 0, 0, 0}, 2299159.5},
      {{1582, 10, 4, 24, 0, 0}, 2299160.5},
      {{1900, 2, 28, 0, 0, 0}, 2415078.5},
      {{1900, 2, 29, 0, 0, 0}, 2415079.5},
      {{1900, 3, 1, 0, 0, 0}, 2415079.5},
      {{2100, 3, 1, 0, 0, 0}, 2488128.5},
      {{2007, 1, 21, 0, 0, 0}, 2454121.5},
      {{2007, 2, 1, 0, 0, 0}, 2454132.5},
      {{1600, 12, 31, 0, 0, 0}, 2305812.5},
      {{837, 4, 10, 7, 12, 0}, 2026871.8},
      {{1, 1, 1, 0, 0, 0}, 1721423.5},
      {{1, 1, 1, 12, 0, 0}, 1721424.0},
      {{0, 1, 1, 0, 0, 0}, 1721057.5},
      {{-1, 3, 1, 0, 0, 0}, 1720751.5},
      {{-4712, 1, 1, 12, 0, 0}, 0.0},
      // The second's term alone, a subnormal double: rounded once, not to 53 bits and then
      // again to the subnormal's fewer.
      {{-4712, 1, 1, 12, 0, 1.7772564350177943e-303}, 2.0570097627520765e-308},
      {{-4712, 1, 1, 0, 0, 0}, -0.5},
      {{-4713, 1, 1, 12, 0, 0}, -365.0},
      {{-4713, 12, 31, 12, 0, 0}, -1.0},
      {{5879489, 12, 31, 0, 0, 0}, 2149160685.5},
      {{5879490, 2, 28, 0, 0, 0}, 2149160744.5},
  };
  for (const KnownDay& row : rows) {
    const Instant& t = row.typed;
    const double got = julian_day(t);
    EXPECT_EQ(got, row.expected) << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':'
                                 << t.minute << ':' << t.second << " gives "
                                 << std::setprecision(17) << got;
  }
}

// The day taken out by the calendar change (5 to 14 October 1582 never existed) is not the
// routine's concern: 15 October is the day after 4 October in its arithmetic.
TEST(DateToJd, JoinsTheTwoCalendarsAtTheChange) {
  EXPECT_EQ(julian_day({1582, 10, 15, 0, 0, 0}) - julian_day({1582, 10, 4, 0, 0, 0}), 1.0);
  // January and February 1583 count as months 13 and 14 of 1582 and are Gregorian.
  EXPECT_EQ(julian_day({1583, 1, 1, 0, 0, 0}) - julian_day({1582, 12, 31, 0, 0, 0}), 1.0);
  EXPECT_EQ(julian_day({1583, 3, 1, 0, 0, 0}) - julian_day({1583, 2, 28, 0, 0, 0}), 1.0);
}

struct Shift {
  std::int32_t year, month;            // as typed
  std::int32_t kept_year, kept_month;  // what the caller's variables hold afterwards
};

TEST(DateToJd, WritesTheShiftedYearAndMonthBackForJanuaryAndFebruary) {
  const Shift rows[] = {
      {2000, 1, 1999, 13},
      {2000, 2, 1999, 14},
      {2000, 3, 2000, 3},
      {2000, 12, 2000, 12},
      {0, 1, -1, 13},
      {-4713, 2, -4714, 14},
      {2147483647, 1, 2147483646, 13},
  };
  for (const Shift& row : rows) {
    std::int32_t year = row.year, month = row.month, day = 1;
    float hour = 0, minute = 0;
    double second = 0;
    DATETOJD(year, month, day, hour, minute, second);
    EXPECT_EQ(year, row.kept_year) << row.year << '-' << row.month;
    EXPECT_EQ(month, row.kept_month) << row.year << '-' << row.month;
  }
}

// Days since 1970-01-01 of a proleptic Gregorian date, by whole 400-year eras: an
// independent count for years whose day count does not fit in 32 bits.
std::int64_t gregorian_days_since_1970(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

double midnight_julian_day(std::int64_t y, std::int64_t m, std::int64_t d) {
  return static_cast<double>(gregorian_days_since_1970(y, m, d)) + 2440587.5;
}

// The year prompt accepts years up to 2147483647; beyond year 5879489 the day count of the
// years no longer fits in 32 bits, and the result must still be the proleptic one.
TEST(DateToJd, CountsTheDaysOfYearsBeyondThirtyTwoBits) {
  const Instant rows[] = {
      {2000, 1, 1, 0, 0, 0},       {5879489, 12, 31, 0, 0, 0},   {5879490, 1, 1, 0, 0, 0},
      {5879490, 3, 1, 0, 0, 0},    {5879491, 1, 1, 0, 0, 0},     {100000000, 2, 29, 0, 0, 0},
      {2147483647, 1, 1, 0, 0, 0}, {2147483647, 2, 28, 0, 0, 0}, {2147483647, 12, 31, 0, 0, 0},
  };
  for (const Instant& t : rows) {
    EXPECT_EQ(julian_day(t), midnight_julian_day(t.year, t.month, t.day))
        << t.year << '-' << t.month << '-' << t.day;
  }
  EXPECT_EQ(julian_day({2147483647, 12, 31, 12, 0, 0}), 784354017364.0);
}

// The year days of negative years are the next lower whole number, not the truncation.
TEST(DateToJd, CountsNegativeYearsDownward) {
  for (std::int32_t year : {-1, -2, -3, -4, -5, -100, -4712, -4713}) {
    const double jan1 = julian_day({year, 1, 1, 0, 0, 0});
    const double next_jan1 = julian_day({year + 1, 1, 1, 0, 0, 0});
    const double expected = (year % 4 == 0) ? 366.0 : 365.0;  // every fourth year, Julian
    EXPECT_EQ(next_jan1 - jan1, expected) << year;
  }
}

// Any 32-bit input is computed without overflow; run under UBSan this also shows that no
// conversion or addition is undefined.
TEST(DateToJd, TakesEveryThirtyTwoBitInputWithoutOverflow) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  for (std::int32_t year : {kMin, kMin + 1, -1, 0, kMax}) {
    for (std::int32_t month : {kMin, 1, 2, 3, kMax}) {
      for (std::int32_t day : {kMin, kMax}) {
        EXPECT_TRUE(std::isfinite(julian_day({year, month, day, 0, 0, 0})))
            << year << '-' << month << '-' << day;
      }
    }
  }
  // January of the lowest year is counted from its true predecessor, a Julian leap year.
  EXPECT_EQ(julian_day({kMin + 1, 1, 1, 0, 0, 0}) - julian_day({kMin, 1, 1, 0, 0, 0}), 366.0);
}

}  // namespace
}  // namespace jd
