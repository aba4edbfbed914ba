#include "console/double_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "console/fixed_field.h"

namespace jd {
namespace {

std::string field_text(double value) {
  DoubleField f = format_double_field(value);
  return std::string(f.begin(), f.end());
}

// Neither count may be negative: the cast would turn it into a huge size.
std::string field_of(int before, const std::string& text, int after) {
  return std::string(static_cast<std::size_t>(before), ' ') + text +
         std::string(static_cast<std::size_t>(after), ' ');
}

struct Example {
  const char* what;
  double value;
  int before;
  const char* text;
  int after;
};

TEST(DoubleField, ExamplesShowTheirFieldExactly) {
  const double inf = std::numeric_limits<double>::infinity();
  const Example examples[] = {
      {"-1095.5", -1095.5, 2, "-1095.50000000000", 5},
      {"-0.5", -0.5, 1, "-0.500000000000000", 5},
      {"0", 0.0, 2, "0.000000000000000E+000", 0},
      {"-0", -0.0, 2, "0.000000000000000E+000", 0},
      {"0.5", 0.5, 2, "0.500000000000000", 5},
      {"0.1", 0.1, 2, "0.100000000000000", 5},
      {"largest below 0.1", std::nextafter(0.1, 0.0), 2, "0.100000000000000", 5},
      {"0.099999999", 0.099999999, 2, "9.999999900000001E-002", 0},
      {"0.05", 0.05, 2, "5.000000000000000E-002", 0},
      {"-0.05", -0.05, 1, "-5.000000000000000E-002", 0},
      {"0.001", 0.001, 2, "1.000000000000000E-003", 0},
      {"largest below 1", std::nextafter(1.0, 0.0), 3, "1.00000000000000", 5},
      {"1", 1.0, 3, "1.00000000000000", 5},
      {"2451545", 2451545.0, 3, "2451545.00000000", 5},
      {"2454121.75", 2454121.75, 3, "2454121.75000000", 5},
      {"2454121.8333333335", 2454121.8333333335, 3, "2454121.83333333", 5},
      {"tie to even, down", 123456789012344.5, 3, "123456789012344.", 5},
      {"tie to even, up", 123456789012345.5, 3, "123456789012346.", 5},
      {"999999999999999.4", 999999999999999.4, 3, "999999999999999.", 5},
      {"999999999999999.9", 999999999999999.9, 2, "9.999999999999999E+014", 0},
      {"1e15", 1e15, 2, "1.000000000000000E+015", 0},
      {"1e16", 1e16, 2, "1.000000000000000E+016", 0},
      {"-1e20", -1e20, 1, "-1.000000000000000E+020", 0},
      {"tie at 16 digits", 0.010013580322265625, 2, "1.001358032226562E-002", 0},
      {"smallest subnormal", std::numeric_limits<double>::denorm_min(), 2, "4.940656458412465E-324",
       0},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), 1, "NaN", 20},
      {"NaN with its sign set", -std::numeric_limits<double>::quiet_NaN(), 1, "NaN", 20},
      {"+inf", inf, 1, "Infinity", 15},
      {"-inf", -inf, 1, "-Infinity", 14},
      // Beyond the table: the largest double and the edges of the F form.
      {"largest double", std::numeric_limits<double>::max(), 2, "1.797693134862316E+308", 0},
      {"15 nines then 4 (0.9999999999999995 as a double)", 0.9999999999999995, 2,
       "0.999999999999999", 5},
      {"15 nines then 5", std::nextafter(0.9999999999999995, 1.0), 3, "1.00000000000000", 5},
      {"below 10^15 by one", 999999999999999.0, 3, "999999999999999.", 5},
  };
  for (const Example& e : examples) {
    std::string expected = field_of(e.before, e.text, e.after);
    // Checks the table row itself: blanks and text must add up to 24, as in 2 + 17 + 5 for
    // -1095.5.
    ASSERT_EQ(expected.size(), 24u) << e.what;
    EXPECT_EQ(field_text(e.value), expected) << e.what;
  }
}

// The form rule put the other way round: the F form when the magnitude, rounded to 15
// significant digits on its 17-digit string, lies in [0.1, 10^15). The digits come from
// the C library's own exact conversions.
std::string expected_field(double value) {
  // Zero needs its own case, as its printed exponent of 0 would select the F form below. The
  // comparison also holds for -0.0, which so loses its sign.
  if (value == 0.0) return field_of(2, "0.000000000000000E+000", 0);
  char digits17[40];
  std::snprintf(digits17, sizeof digits17, "%.16e", std::fabs(value));
  int exponent = std::atoi(std::strchr(digits17, 'e') + 1);
  // The compared prefix is 15 nines with their point, so index 16 is the 16th digit, which decides
  // the rounding. 999999999999999.9 prints as 9.9999999999999988e+14; the 8 carries, the exponent
  // becomes 15 and the E form is chosen.
  bool carries = std::strncmp(digits17, "9.99999999999999", 16) == 0 && digits17[16] >= '5';
  int exponent15 = carries ? exponent + 1 : exponent;
  char text[400];
  if (exponent15 >= -1 && exponent15 <= 14) {
    int integer_digits = exponent15 + 1;
    // The decimals fill up what the integer digits leave of 15. For 2451545 the exponent is 6,
    // which gives 7 integer digits and 8 decimals; for 0.5 it is -1, which gives none and 15, the
    // zero before the point not being counted.
    std::snprintf(text, sizeof text, "%.*f", 15 - integer_digits, value);
    std::string f = text;
    // With a precision of 0 printf leaves out the decimal point, which the field does show.
    if (integer_digits == 15) f += '.';
    // The F form ends at position 19 whatever its length, with five blanks behind it.
    return field_of(19 - static_cast<int>(f.size()), f, 5);
  }
  std::snprintf(text, sizeof text, "%.15E", value);
  std::string e = text;
  std::size_t mark = e.find('E');
  // Skips the E and its sign. printf writes at least two exponent digits, so E-03 is padded to
  // E-003, while E+308 stays as it is.
  std::string exponent_digits = e.substr(mark + 2);
  e = e.substr(0, mark + 2) + std::string(3 - exponent_digits.size(), '0') + exponent_digits;
  return field_of(24 - static_cast<int>(e.size()), e, 0);
}

double from_bits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Every F form shows 15 significant digits; every E form 16 digits with a 3-digit exponent.
void expect_invariants(double value, const std::string& field) {
  // A failed ASSERT leaves just this function, and it requires the function to return void.
  ASSERT_EQ(field.size(), 24u);
  if (field.find('E') == std::string::npos) {
    ASSERT_EQ(field.substr(19), "     ") << value;
    std::string digits;
    // Zeros before the first other digit are not significant: 0.100000000000000 counts as 15
    // digits, a 1 and 14 zeros.
    for (char c : field.substr(0, 19))
      if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    EXPECT_EQ(digits.size(), 15u) << field;
  } else {
    EXPECT_EQ(field.find('E'), 19u) << field;
    EXPECT_NE(field[23], ' ') << field;
  }
}

TEST(DoubleField, AgreesWithTheCLibraryOverEveryExponent) {
  std::mt19937_64 random(20070131);
  // Exponent 0 brings in the subnormals; 2047 is left out because it encodes infinities and NaN.
  for (std::uint64_t biased = 0; biased < 2047; ++biased) {
    for (int i = 0; i < 150; ++i) {
      // The mask keeps the random sign and the 52 mantissa bits and clears the exponent, which the
      // loop then sets.
      std::uint64_t bits = (random() & 0x800FFFFFFFFFFFFFull) | (biased << 52);
      double value = from_bits(bits);
      std::string got = field_text(value);
      ASSERT_EQ(got, expected_field(value)) << std::hexfloat << value;
      expect_invariants(value, got);
    }
  }
}

TEST(DoubleField, AgreesWithTheCLibraryAroundEveryPowerOfTen) {
  // The form changes at powers of ten and where 15 or 17 digits round up to one.
  const char* mantissas[] = {
      "1", "9.999999999999995", "9.9999999999999995", "9.99999999999999949", "9.99999999999999950",
      "5"};
  for (int k = -324; k <= 308; ++k) {
    for (const char* m : mantissas) {
      std::string decimal = std::string(m) + "e" + std::to_string(k);
      double centre = std::strtod(decimal.c_str(), nullptr);
      // At the ends of the range some strings become zero or infinity, such as 1e-324 and
      // 9.999999999999995e308.
      if (!std::isfinite(centre) || centre == 0.0) continue;
      double value = centre;
      // Goes eight doubles down first, so that the 16 values tested next are eight below the
      // centre, the centre and seven above it. Near zero the walk down stops at zero.
      for (int step = 0; step < 8; ++step) value = std::nextafter(value, 0.0);
      for (int step = 0; step < 16; ++step, value = std::nextafter(value, HUGE_VAL)) {
        if (!std::isfinite(value)) break;
        ASSERT_EQ(field_text(value), expected_field(value)) << decimal << " step " << step;
        ASSERT_EQ(field_text(-value), expected_field(-value)) << decimal << " step " << step;
      }
    }
  }
}

// The quick road of the F form gives the general road's bytes wherever it takes a value, and
// leaves to the general road what lies outside [1, 10^15) and the runs of 15 nines.
struct RoadCase {
  const char* what;
  double value;
  bool quick;  // the quick road takes it
};

TEST(FixedField, TakesWhatItCanDecideAndGivesTheGeneralRoadsBytes) {
  const RoadCase cases[] = {
      {"1", 1.0, true},
      {"largest below 1", std::nextafter(1.0, 0.0), false},
      {"smallest above 1", std::nextafter(1.0, 2.0), true},
      {"a Julian Day", 2454121.8333333335, true},
      {"a tie to even, down", 123456789012344.5, true},
      {"a tie to even, up", 123456789012345.5, true},
      {"a carry through the 14 decimals", 1.999999999999995, true},
      {"a carry into the whole part", 9.9999999999999893, true},
      {"15 nines", 999999999999999.0, false},
      {"15 nines then 4", 999999999999999.4, false},
      {"9.99999999999999 then 5", 9.999999999999995, false},
      {"largest below 10^15", std::nextafter(1e15, 0.0), false},
      {"10^15", 1e15, false},
      {"2^52", 4503599627370496.0, false},
      {"2^49 + 0.5", 562949953421312.5, true},
      {"0.5", 0.5, false},
      {"0", 0.0, false},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
      {"infinity", std::numeric_limits<double>::infinity(), false},
  };
  for (const RoadCase& c : cases) {
    for (double value : {c.value, -c.value}) {
      DoubleField quick;
      quick.fill('#');
      const bool taken = format_fixed_field(value, quick);
      EXPECT_EQ(taken, c.quick) << c.what << " " << value;
      if (taken) {
        EXPECT_EQ(quick, format_double_field_generally(value)) << c.what << " " << value;
      } else {
        EXPECT_EQ(std::string(quick.begin(), quick.end()), std::string(24, '#')) << c.what;
      }
      EXPECT_EQ(format_double_field(value), format_double_field_generally(value)) << c.what;
    }
  }
}

TEST(FixedField, AgreesWithTheGeneralRoadOnRandomMagnitudes) {
  std::mt19937_64 random(20070131);
  for (int i = 0; i < 200000; ++i) {
    const int whole_digits = 1 + static_cast<int>(random() % 15);
    const double value = (1.0 + std::ldexp(static_cast<double>(random() >> 11), -53) * 9.0) *
                         std::pow(10.0, whole_digits - 1);
    DoubleField quick;
    if (format_fixed_field(value, quick)) {
      ASSERT_EQ(quick, format_double_field_generally(value)) << std::hexfloat << value;
    }
  }
}

}  // namespace
}  // namespace jd
