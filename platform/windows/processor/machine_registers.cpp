// The processor's registers in the system's CONTEXT record of an exception, on x86-64 and
// 32-bit x86: the same blocks as the POSIX build's dump, each shown when the record's flags
// say it holds that part.
#include "platform/processor/machine_registers.h"

#include <windows.h>

#include "platform/processor/machine_context.h"

namespace jd::platform {
namespace {

bool holds(const CONTEXT& context, DWORD part) { return (context.ContextFlags & part) == part; }

}  // namespace

ContextAddresses context_addresses(const void* machine_context) {
  if (machine_context == nullptr) return {};
  const auto& c = *static_cast<const CONTEXT*>(machine_context);
#if defined(__x86_64__)
  return {c.Rip, c.Rbp, c.Rsp};
#else
  return {c.Eip, c.Ebp, c.Esp};
#endif
}

#if defined(__x86_64__)

namespace {

// The 64-bit x87 instruction and data pointers of the 64-bit save area: their low 32 bits
// are the "offset", the next 16 the "selector" and the last 16 a reserved word.
std::uint64_t x87_pointer(DWORD offset, WORD selector, WORD high) {
  return std::uint64_t{offset} | (std::uint64_t{selector} << 32) | (std::uint64_t{high} << 48);
}

}  // namespace

MachineRegisters read_machine_registers(const void* machine_context) {
  MachineRegisters r;
  if (machine_context == nullptr) return r;
  const auto& c = *static_cast<const CONTEXT*>(machine_context);

  if (holds(c, CONTEXT_CONTROL)) {
    r.control.add("RFlags", c.EFlags, 16);
    r.control.add("CS", c.SegCs, 16);
    r.control.add("RIP", c.Rip, 16);
    r.control.add("SS", c.SegSs, 16);
    r.control.add("RSP", c.Rsp, 16);
    r.control.add("RBP", c.Rbp, 16);
  }
  if (holds(c, CONTEXT_INTEGER)) {
    r.integer.add("RAX", c.Rax, 16);
    r.integer.add("RBX", c.Rbx, 16);
    r.integer.add("RCX", c.Rcx, 16);
    r.integer.add("RDX", c.Rdx, 16);
    r.integer.add("RSI", c.Rsi, 16);
    r.integer.add("RDI", c.Rdi, 16);
  }
  if (holds(c, CONTEXT_SEGMENTS)) {
    r.segment.add("FS", c.SegFs, 16);
    r.segment.add("GS", c.SegGs, 16);
  }
  if (holds(c, CONTEXT_FLOATING_POINT)) {
    const XMM_SAVE_AREA32& fp = c.FltSave;
    r.float_control.add("ControlWord", fp.ControlWord, 8);
    r.float_control.add("ErrorOffset", x87_pointer(fp.ErrorOffset, fp.ErrorSelector, fp.Reserved2),
                        8);
    r.float_control.add("DataOffset", x87_pointer(fp.DataOffset, fp.DataSelector, fp.Reserved3), 8);
    r.float_control.add("StatusWord", fp.StatusWord, 8);
    r.float_control.add("TagWord", fp.TagWord, 8);
    r.has_float_area = true;
    // Each register image is the low 10 bytes of its 16: the significand, then sign and
    // exponent.
    for (std::size_t i = 0; i < r.float_area.size(); ++i) {
      const M128A& st = fp.FloatRegisters[i];
      r.float_area[i].exponent = static_cast<std::uint16_t>(st.High & 0xFFFF);
      r.float_area[i].high = static_cast<std::uint32_t>(st.Low >> 32);
      r.float_area[i].low = static_cast<std::uint32_t>(st.Low & 0xFFFFFFFFu);
    }
  }
  return r;
}

#else

MachineRegisters read_machine_registers(const void* machine_context) {
  MachineRegisters r;
  if (machine_context == nullptr) return r;
  const auto& c = *static_cast<const CONTEXT*>(machine_context);

  if (holds(c, CONTEXT_CONTROL)) {
    r.control.add("EFlags", c.EFlags, 8);
    r.control.add("CS", c.SegCs, 8);
    r.control.add("EIP", c.Eip, 8);
    r.control.add("SS", c.SegSs, 8);
    r.control.add("ESP", c.Esp, 8);
    r.control.add("EBP", c.Ebp, 8);
  }
  if (holds(c, CONTEXT_INTEGER)) {
    r.integer.add("EAX", c.Eax, 8);
    r.integer.add("EBX", c.Ebx, 8);
    r.integer.add("ECX", c.Ecx, 8);
    r.integer.add("EDX", c.Edx, 8);
    r.integer.add("ESI", c.Esi, 8);
    r.integer.add("EDI", c.Edi, 8);
  }
  if (holds(c, CONTEXT_SEGMENTS)) {
    r.segment.add("DS", c.SegDs, 8);
    r.segment.add("ES", c.SegEs, 8);
    r.segment.add("FS", c.SegFs, 8);
    r.segment.add("GS", c.SegGs, 8);
  }
  if (holds(c, CONTEXT_FLOATING_POINT)) {
    const FLOATING_SAVE_AREA& fp = c.FloatSave;
    r.float_control.add("ControlWord", fp.ControlWord, 8);
    r.float_control.add("ErrorOffset", fp.ErrorOffset, 8);
    r.float_control.add("DataOffset", fp.DataOffset, 8);
    r.float_control.add("StatusWord", fp.StatusWord, 8);
    r.float_control.add("ErrorSelector", fp.ErrorSelector, 8);
    r.float_control.add("DataSelector", fp.DataSelector, 8);
    r.float_control.add("TagWord", fp.TagWord, 8);
    r.float_control.add("Cr0NpxState", fp.Cr0NpxState, 8);
    r.has_float_area = true;
    // Eight packed 10-byte images: the significand's 8 bytes, then sign and exponent, each
    // little-endian.
    for (std::size_t i = 0; i < r.float_area.size(); ++i) {
      const BYTE* image = fp.RegisterArea + 10 * i;
      auto bytes = [image](int at, int count) {
        std::uint32_t value = 0;
        for (int k = count - 1; k >= 0; --k) value = (value << 8) | image[at + k];
        return value;
      };
      r.float_area[i].low = bytes(0, 4);
      r.float_area[i].high = bytes(4, 4);
      r.float_area[i].exponent = static_cast<std::uint16_t>(bytes(8, 2));
    }
  }
  return r;
}

#endif

}  // namespace jd::platform
