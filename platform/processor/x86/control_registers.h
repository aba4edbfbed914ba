// The x86 processor's floating-point control registers, read and written as they are: the
// x87 control word and, where the processor has SSE, MXCSR. Shared by the program's
// floating-point set-up and its own answers to <cfenv>.
#pragma once

#include <cstdint>

namespace jd::platform::x86 {

inline std::uint16_t read_x87_control() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
inline void write_x87_control(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

inline bool sse_available() {
#if defined(__x86_64__)
  return true;
#else
  return __builtin_cpu_supports("sse");
#endif
}
inline std::uint32_t read_sse_control() {
  std::uint32_t word = 0;
  asm volatile("stmxcsr %0" : "=m"(word));
  return word;
}
inline void write_sse_control(std::uint32_t word) { asm volatile("ldmxcsr %0" : : "m"(word)); }

}  // namespace jd::platform::x86
