#include "platform/processor/floating_point_environment.h"

#if JDCONVERT_ANSWERS_FLOATING_POINT_ENVIRONMENT
#include <cfenv>
#include <cstdint>

#include "platform/processor/x86/control_registers.h"

namespace {

using jd::platform::x86::read_sse_control;
using jd::platform::x86::read_x87_control;
using jd::platform::x86::sse_available;
using jd::platform::x86::write_sse_control;

// The rounding control: bits 11-10 of the x87 control word, which <cfenv> uses as the
// directions' values, and bits 14-13 of MXCSR.
constexpr unsigned kX87Rounding = 0x0C00;
constexpr std::uint32_t kSseRounding = 0x6000;
constexpr int kSseRoundingShift = 3;

// The x87 environment as fnstenv stores it: the status word is the low half of the second
// 32-bit word.
struct X87Environment {
  std::uint32_t words[7];
};

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int __wrap_fegetround() { return static_cast<int>(read_x87_control() & kX87Rounding); }

extern "C" int __wrap_fesetround(int direction) {
  const auto bits = static_cast<unsigned>(direction);
  if ((bits & ~kX87Rounding) != 0) return 1;
  const auto control = static_cast<std::uint16_t>((read_x87_control() & ~kX87Rounding) | bits);
  asm volatile("fldcw %0" : : "m"(control));
  if (sse_available())
    write_sse_control((read_sse_control() & ~kSseRounding) |
                      (std::uint32_t{bits} << kSseRoundingShift));
  return 0;
}

// The x87 status word keeps only the flags not cleared (glibc's way: clearing every flag
// clears the whole word); MXCSR loses the cleared flags.
extern "C" int __wrap_feclearexcept(int excepts) {
  const auto cleared = static_cast<std::uint32_t>(excepts & FE_ALL_EXCEPT);
  X87Environment environment;
  asm volatile("fnstenv %0" : "=m"(environment));
  environment.words[1] &= 0xFFFF0000u | (cleared ^ FE_ALL_EXCEPT);
  asm volatile("fldenv %0" : : "m"(environment));
  if (sse_available()) write_sse_control(read_sse_control() & ~cleared);
  return 0;
}

extern "C" int __wrap_fetestexcept(int excepts) {
  std::uint16_t status = 0;
  asm volatile("fnstsw %0" : "=m"(status));
  const std::uint32_t raised = status | (sse_available() ? read_sse_control() : 0);
  return static_cast<int>(raised & static_cast<std::uint32_t>(excepts & FE_ALL_EXCEPT));
}
// NOLINTEND(bugprone-reserved-identifier)
#endif
