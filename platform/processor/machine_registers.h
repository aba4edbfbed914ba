// The processor's registers as a program exception's machine context holds them. Each
// architecture reads its own (platform/processor/<architecture>/machine_registers.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace jd::platform {

struct RegisterValue {
  const char* name = "";
  std::uint64_t value = 0;
  int digits = 8;  // hexadecimal digits the register is shown with
};

struct RegisterGroup {
  std::array<RegisterValue, 32> values{};  // aarch64's X0 to X28 are the most
  std::size_t count = 0;                   // 0: the context does not hold this group

  void add(const char* name, std::uint64_t value, int digits) {
    if (count < values.size()) values[count++] = {name, value, digits};
  }
};

// One register image of the floating-point register area. On x86 an x87 register: 16 bits
// of sign and exponent, 64 bits of significand. On aarch64 a D register: its 64 bits in
// high and low, the exponent's place 0.
struct FloatRegisterImage {
  std::uint16_t exponent = 0;
  std::uint32_t high = 0;
  std::uint32_t low = 0;
};

struct MachineRegisters {
  RegisterGroup control;  // flags, code and stack segments, instruction, stack and frame pointers
                          // (aarch64: PSTATE, PC, SP, FP, LR)
  RegisterGroup integer;
  RegisterGroup segment;        // none on aarch64
  RegisterGroup float_control;  // x87 control, status and tag words, error and data offsets
                                // (aarch64: FPCR and FPSR)
  bool has_float_area = false;
  std::array<FloatRegisterImage, 8> float_area{};
};

// The registers of the signal context `machine_context` (a ucontext_t); every group empty
// when it is nullptr or the processor is not one whose registers are known here.
MachineRegisters read_machine_registers(const void* machine_context);

}  // namespace jd::platform
