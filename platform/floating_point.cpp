#include "platform/floating_point.h"

#include <cfenv>

namespace jd::platform {
namespace {

#if defined(__i386__) || defined(__x86_64__)
constexpr bool kHasX87 = true;
// x87 control word: exception masks in bits 0 (invalid), 2 (zero divide), 3 (overflow),
// 4 (underflow), 5 (precision); precision control in bits 9-8, 10 for 53 bits.
constexpr std::uint16_t kX87FiveMasks = 0x003D;
constexpr std::uint16_t kX87PrecisionControl = 0x0300;
constexpr std::uint16_t kX87DoublePrecision = 0x0200;
// MXCSR: the same five masks in bits 7, 9, 10, 11 and 12 (bit 8 is the denormal mask).
constexpr std::uint32_t kSseFiveMasks = 0x1E80;

std::uint16_t read_x87_control() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
void write_x87_control(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

bool sse_available() {
#if defined(__x86_64__)
  return true;
#else
  return __builtin_cpu_supports("sse");
#endif
}
std::uint32_t read_sse_control() {
  std::uint32_t word = 0;
  asm volatile("stmxcsr %0" : "=m"(word));
  return word;
}
void write_sse_control(std::uint32_t word) { asm volatile("ldmxcsr %0" : : "m"(word)); }
#else
constexpr bool kHasX87 = false;
#endif

}  // namespace

void set_double_precision() {
#if defined(__i386__) || defined(__x86_64__)
  write_x87_control(static_cast<std::uint16_t>((read_x87_control() & ~kX87PrecisionControl) |
                                               kX87DoublePrecision));
#endif
}

void clear_floating_point_flags() { std::feclearexcept(FE_ALL_EXCEPT); }

void mask_floating_point_exceptions() {
#if defined(__i386__) || defined(__x86_64__)
  write_x87_control(static_cast<std::uint16_t>(read_x87_control() | kX87FiveMasks));
  if (sse_available()) write_sse_control(read_sse_control() | kSseFiveMasks);
#endif
  // Elsewhere a new process starts with every floating-point trap disabled, and nothing
  // in <cfenv> enables one.
}

FloatingPointControl floating_point_control() {
  FloatingPointControl control;
  control.has_x87 = kHasX87;
#if defined(__i386__) || defined(__x86_64__)
  control.x87_control_word = read_x87_control();
  control.has_sse = sse_available();
  if (control.has_sse) control.sse_control = read_sse_control();
#endif
  control.raised_flags = std::fetestexcept(FE_ALL_EXCEPT);
  return control;
}

}  // namespace jd::platform
