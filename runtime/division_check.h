// The start-up check of the processor's floating-point division.
#pragma once

namespace jd {

// The remainder x - (x / y) * y, computed at run time on the processor's own unit; zero for
// the operands of the check on every processor that divides correctly.
double division_remainder(double x, double y);

// Checks the division with the operands 4195835 and 3145727. A processor that fails it gets
// condition 201, which ends the run, unless FOR_RUN_FLAWED_PROCESSOR is on.
void check_division();

// The same check with other operands.
void check_division_with(double x, double y);

}  // namespace jd
