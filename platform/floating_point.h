// The processor's floating-point control state: precision, exception masks and flags.
#pragma once

#include <cstdint>

namespace jd::platform {

// Sets the x87 precision control to a 53-bit significand, leaving the rest of the control
// word as it is. Processors without an x87 unit compute doubles in double already.
void set_double_precision();

// Clears every floating-point exception flag.
void clear_floating_point_flags();

// Masks the exceptions invalid operation, division by zero, overflow, underflow and
// inexact, in the x87 control word and in the SSE control register, leaving the precision,
// the rounding and the denormal-operand mask as they are.
void mask_floating_point_exceptions();

// The control state as the processor holds it, for checking it from inside a run.
struct FloatingPointControl {
  bool has_x87 = false;
  std::uint16_t x87_control_word = 0;
  bool has_sse = false;
  std::uint32_t sse_control = 0;  // MXCSR
  int raised_flags = 0;           // fetestexcept(FE_ALL_EXCEPT)
};
FloatingPointControl floating_point_control();

}  // namespace jd::platform
