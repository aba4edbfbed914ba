// The processor's floating-point control state: precision, rounding, exception masks and
// flags. On x86 the x87 control word and MXCSR (platform/x86/floating_point.cpp); on every
// other processor <cfenv> alone (platform/portable/floating_point.cpp).
#pragma once

#include <cstdint>

namespace jd::platform {

// Makes double arithmetic round to a 53-bit significand. On x86 it sets the x87 precision
// control, leaving the rest of the control word (the rounding among it) as it is. Other
// processors compute doubles in double already; there the rounding is set to nearest.
void set_double_precision();

// Clears every floating-point exception flag.
void clear_floating_point_flags();

// Masks the exceptions invalid operation, division by zero, overflow, underflow and
// inexact: none of them traps. On x86 in the x87 control word and in the SSE control
// register, leaving the precision, the rounding and the denormal-operand mask as they are;
// elsewhere the trap enables of the five (on aarch64 in FPCR), leaving the rest alone.
void mask_floating_point_exceptions();

}  // namespace jd::platform
