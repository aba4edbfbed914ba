#include "dialogue/datetojd.h"

#include <cmath>

namespace jd {
namespace {

// Both enter the computation in single precision; their products are formed in double.
constexpr float kDaysPerYear = 365.25f;    // exact
constexpr float kDaysPerMonth = 30.6001f;  // the nearest single-precision value
constexpr double kDayCountOffset = 1720994.5;
constexpr float kHoursPerDay = 24.0f;
constexpr float kMinutesPerDay = 1440.0f;
constexpr double kSecondsPerDay = 86400.0;

bool in_julian_calendar(std::int64_t year, std::int64_t month, std::int32_t day) {
  if (year != 1582) return year < 1582;
  if (month != 10) return month < 10;
  return day < 15;
}

// (2 - century) + trunc(century * 0.25) for the Gregorian calendar, 0 for the Julian one.
double gregorian_correction(std::int64_t year, std::int64_t month, std::int32_t day) {
  if (in_julian_calendar(year, month, day)) return 0.0;
  const std::int64_t whole_centuries = year / 100;  // truncated toward zero
  const double century = static_cast<double>(whole_centuries);
  return (2.0 - century) + std::trunc(century * 0.25);
}

// The whole days of the years before the year: floor(365.25 * year). The product is exact
// for every 32-bit year (it needs 43 bits), so the day count of any year the year prompt
// accepts is formed without overflow, also beyond the 32-bit range (years above 5879489).
double year_days(std::int64_t year) {
  return std::floor(static_cast<double>(kDaysPerYear) * static_cast<double>(year));
}

double month_days(std::int64_t month) {
  return std::trunc(static_cast<double>(kDaysPerMonth) * static_cast<double>(month + 1));
}

}  // namespace

double DATETOJD(std::int32_t& ANNO, std::int32_t& MESE, const std::int32_t& GIORNO,
                const float& ORA, const float& MINUTO, const double& SECONDO) {
  // Year and month are widened, so the shift of January and February cannot overflow.
  std::int64_t year = ANNO;
  std::int64_t month = MESE;
  if (month == 1 || month == 2) {
    year -= 1;
    month += 12;
    // Only -2147483648 has no 32-bit predecessor (the year prompt refuses it); the caller's
    // variable then wraps as two's complement arithmetic would, while the day count uses
    // the true year.
    ANNO = static_cast<std::int32_t>(year);
    MESE = static_cast<std::int32_t>(month);
  }
  const double whole_days =
      (gregorian_correction(year, month, GIORNO) + year_days(year)) + month_days(month);
  const double hours = static_cast<double>(ORA) / static_cast<double>(kHoursPerDay);
  const double minutes = static_cast<double>(MINUTO) / static_cast<double>(kMinutesPerDay);
  const double seconds = SECONDO / kSecondsPerDay;
  // Added in exactly this order: the sum is exact up to the offset, then each time term
  // is rounded in turn.
  return ((((static_cast<double>(GIORNO) + whole_days) + kDayCountOffset) + hours) + minutes) +
         seconds;
}

}  // namespace jd
