// The machine context of a signal on x86-64 and 32-bit x86.
#include "platform/processor/machine_registers.h"

#include <ucontext.h>

#include "platform/processor/machine_context.h"

namespace jd::platform {

// Picks the instruction, frame and stack registers from the saved general registers, in the field
// order of ContextAddresses; exception_context_at builds its context from them. Unlike
// read_machine_registers it does not test for nullptr, so the caller must pass a real context.
ContextAddresses context_addresses(const void* ucontext) {
  const greg_t* g = static_cast<const ucontext_t*>(ucontext)->uc_mcontext.gregs;
  auto at = [g](int index) { return static_cast<std::uintptr_t>(g[index]); };
#if defined(__x86_64__)
  return {at(REG_RIP), at(REG_RBP), at(REG_RSP)};
#else
  return {at(REG_EIP), at(REG_EBP), at(REG_ESP)};
#endif
}

#if defined(__x86_64__)

namespace {

// The kernel keeps SS in the last 16 bits of the CS/GS/FS word when it says so with this flag.
constexpr unsigned long kContextHoldsSs = 0x2;

// The cast keeps only the low 16 bits after the shift: 0x002B000000000033 gives 0x33 at shift 0
// and 0x2B at shift 48.
std::uint16_t bits16(std::uint64_t word, int shift) {
  return static_cast<std::uint16_t>(word >> shift);
}

}  // namespace

MachineRegisters read_machine_registers(const void* machine_context) {
  MachineRegisters r;
  if (machine_context == nullptr) return r;
  const auto* uc = static_cast<const ucontext_t*>(machine_context);
  const greg_t* g = uc->uc_mcontext.gregs;
  auto reg = [g](int index) { return static_cast<std::uint64_t>(g[index]); };
  // One 64-bit slot packs four selectors, from the low end CS, GS, FS and SS, hence the shifts 0,
  // 16, 32 and 48 below.
  std::uint64_t segments = reg(REG_CSGSFS);

  r.control.add("RFlags", reg(REG_EFL), 16);
  r.control.add("CS", bits16(segments, 0), 16);
  r.control.add("RIP", reg(REG_RIP), 16);
  // Without the flag the top 16 bits are not known to be SS, so the group goes without that entry.
  if (uc->uc_flags & kContextHoldsSs) r.control.add("SS", bits16(segments, 48), 16);
  r.control.add("RSP", reg(REG_RSP), 16);
  r.control.add("RBP", reg(REG_RBP), 16);

  r.integer.add("RAX", reg(REG_RAX), 16);
  r.integer.add("RBX", reg(REG_RBX), 16);
  r.integer.add("RCX", reg(REG_RCX), 16);
  r.integer.add("RDX", reg(REG_RDX), 16);
  r.integer.add("RSI", reg(REG_RSI), 16);
  r.integer.add("RDI", reg(REG_RDI), 16);

  r.segment.add("FS", bits16(segments, 32), 16);
  r.segment.add("GS", bits16(segments, 16), 16);

  // The pointer is null when the context carries no floating-point state; float_control then stays
  // empty and has_float_area false.
  const _libc_fpstate* fp = uc->uc_mcontext.fpregs;
  if (fp != nullptr) {
    r.float_control.add("ControlWord", fp->cwd, 8);
    r.float_control.add("ErrorOffset", fp->rip, 8);
    r.float_control.add("DataOffset", fp->rdp, 8);
    r.float_control.add("StatusWord", fp->swd, 8);
    r.float_control.add("TagWord", fp->ftw, 8);
    r.has_float_area = true;
    for (std::size_t i = 0; i < r.float_area.size(); ++i) {
      const auto& st = fp->_st[i];
      r.float_area[i].exponent = st.exponent;
      // The significand is four 16-bit words, lowest first. Widening before the shift keeps a set
      // top bit out of signed int: 1.0 has exponent 0x3FFF and top word 0x8000, giving high
      // 0x80000000 and low 0.
      r.float_area[i].high = (std::uint32_t{st.significand[3]} << 16) | st.significand[2];
      r.float_area[i].low = (std::uint32_t{st.significand[1]} << 16) | st.significand[0];
    }
  }
  return r;
}

#else

// The 32-bit context is not dumped: the verbose traceback goes without its register blocks.
MachineRegisters read_machine_registers(const void*) { return {}; }

#endif

}  // namespace jd::platform
