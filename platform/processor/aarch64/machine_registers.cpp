// The machine context of a signal on 64-bit ARM.
#include "platform/processor/machine_registers.h"

#include <signal.h>
#include <ucontext.h>

#include <cstring>

#include "platform/processor/machine_context.h"

namespace jd::platform {
namespace {

constexpr int kFramePointer = 29;  // x29
constexpr int kLinkRegister = 30;  // x30
constexpr const char* kIntegerNames[] = {"X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",
                                         "X8",  "X9",  "X10", "X11", "X12", "X13", "X14", "X15",
                                         "X16", "X17", "X18", "X19", "X20", "X21", "X22", "X23",
                                         "X24", "X25", "X26", "X27", "X28"};

// The floating-point and SIMD registers are one of the records that follow the general
// registers in the context's reserved area, each headed by its magic number and size; a
// record of magic 0 ends them. Records are copied out, as the area's bytes hold no objects.
bool find_fpsimd_record(const mcontext_t& machine, fpsimd_context& record) {
  const unsigned char* area = machine.__reserved;
  std::size_t at = 0;
  while (at + sizeof(_aarch64_ctx) <= sizeof machine.__reserved) {
    _aarch64_ctx head;
    std::memcpy(&head, area + at, sizeof head);
    if (head.magic == 0 || head.size < sizeof head) return false;
    if (head.magic == FPSIMD_MAGIC && head.size >= sizeof record &&
        at + sizeof record <= sizeof machine.__reserved) {
      std::memcpy(&record, area + at, sizeof record);
      return true;
    }
    at += head.size;
  }
  return false;
}

}  // namespace

ContextAddresses context_addresses(const void* ucontext) {
  const mcontext_t& machine = static_cast<const ucontext_t*>(ucontext)->uc_mcontext;
  return {machine.pc, machine.regs[kFramePointer], machine.sp};
}

MachineRegisters read_machine_registers(const void* machine_context) {
  MachineRegisters r;
  if (machine_context == nullptr) return r;
  const mcontext_t& machine = static_cast<const ucontext_t*>(machine_context)->uc_mcontext;

  r.control.add("PSTATE", machine.pstate, 16);
  r.control.add("PC", machine.pc, 16);
  r.control.add("SP", machine.sp, 16);
  r.control.add("FP", machine.regs[kFramePointer], 16);
  r.control.add("LR", machine.regs[kLinkRegister], 16);

  int index = 0;
  for (const char* name : kIntegerNames) r.integer.add(name, machine.regs[index++], 16);

  // D0 to D7, the low halves of V0 to V7, in the register area's places.
  fpsimd_context fp;
  if (find_fpsimd_record(machine, fp)) {
    r.float_control.add("FPCR", fp.fpcr, 16);
    r.float_control.add("FPSR", fp.fpsr, 16);
    r.has_float_area = true;
    for (std::size_t i = 0; i < r.float_area.size(); ++i) {
      const auto d = static_cast<std::uint64_t>(fp.vregs[i]);
      r.float_area[i].high = static_cast<std::uint32_t>(d >> 32);
      r.float_area[i].low = static_cast<std::uint32_t>(d);
    }
  }
  return r;
}

}  // namespace jd::platform
