// The floating-point control state on x86-64 and 32-bit x86: the x87 control word and, where
// the processor has SSE, its control register MXCSR.
#include "platform/processor/floating_point.h"

#include <cfenv>

#include "platform/process/test_hooks.h"
#include "platform/processor/x86/control_registers.h"

namespace jd::platform {
namespace {

using x86::read_sse_control;
using x86::read_x87_control;
using x86::sse_available;
using x86::write_sse_control;
using x86::write_x87_control;

// x87 control word: exception masks in bits 0 (invalid), 2 (zero divide), 3 (overflow),
// 4 (underflow), 5 (precision); precision control in bits 9-8, 10 for 53 bits. <cfenv>
// names the exceptions by the same bits.
constexpr std::uint16_t kX87FiveMasks = 0x003D;
constexpr std::uint16_t kX87PrecisionControl = 0x0300;
constexpr std::uint16_t kX87DoublePrecision = 0x0200;
// MXCSR: the same five masks in bits 7, 9, 10, 11 and 12 (bit 8 is the denormal mask).
constexpr std::uint32_t kSseFiveMasks = 0x1E80;

}  // namespace

void set_double_precision() {
  write_x87_control(static_cast<std::uint16_t>((read_x87_control() & ~kX87PrecisionControl) |
                                               kX87DoublePrecision));
}

void clear_floating_point_flags() { std::feclearexcept(FE_ALL_EXCEPT); }

void mask_floating_point_exceptions() {
  write_x87_control(static_cast<std::uint16_t>(read_x87_control() | kX87FiveMasks));
  if (sse_available()) write_sse_control(read_sse_control() | kSseFiveMasks);
}

FloatingPointControl floating_point_control() {
  FloatingPointControl control;
  control.has_x87 = true;
  control.x87_control_word = read_x87_control();
  control.has_sse = sse_available();
  if (control.has_sse) control.sse_control = read_sse_control();
  // Read from the control word, not asked of fegetexcept: the program does not load libm.
  control.trapped = ~control.x87_control_word & kX87FiveMasks;
  control.rounding = std::fegetround();
  control.raised_flags = std::fetestexcept(FE_ALL_EXCEPT);
  return control;
}

}  // namespace jd::platform
