/*
 * Divides, multiplies back and subtracts, so that a wrong quotient shows as a nonzero remainder.
 */
#include "runtime/division_check.h"

#include "runtime/environment_switch.h"
#include "runtime/report_condition.h"

namespace jd {

double division_remainder(double x, double y) {
  // Each volatile step is stored and read back as a double, so the compiler cannot fold the
  // division away.
  volatile double dividend = x;
  volatile double divisor = y;
  volatile double quotient = dividend / divisor;
  volatile double product = quotient * divisor;
  return dividend - product;
}

void check_division() { check_division_with(4195835.0, 3145727.0); }

void check_division_with(double x, double y) {
  if (division_remainder(x, y) == 0.0) return;
  if (environment_switch("FOR_RUN_FLAWED_PROCESSOR")) return;
  report_condition(condition::kDivisionFlaw);
}

}  // namespace jd
