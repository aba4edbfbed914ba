// The registers of a CONTEXT record, in the blocks and under the names of the POSIX build's
// dump, read from a captured context and from the context of a real fault.
#include "platform/processor/machine_registers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/processor/machine_context.h"
#include "platform/signals/program_signals.h"

namespace jd::platform {
namespace {

std::vector<std::string> names_of(const RegisterGroup& group) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < group.count; ++i) names.emplace_back(group.values[i].name);
  return names;
}

std::uint64_t value_of(const RegisterGroup& group, const std::string& name) {
  for (std::size_t i = 0; i < group.count; ++i)
    if (name == group.values[i].name) return group.values[i].value;
  ADD_FAILURE() << "no register " << name;
  return 0;
}

#if defined(__x86_64__)

TEST(MachineRegisters, ACapturedContextShowsThePosixBlocksWithItsValues) {
  CONTEXT context{};
  RtlCaptureContext(&context);
  const MachineRegisters r = read_machine_registers(&context);

  using Names = std::vector<std::string>;
  EXPECT_EQ(names_of(r.control), (Names{"RFlags", "CS", "RIP", "SS", "RSP", "RBP"}));
  EXPECT_EQ(names_of(r.integer), (Names{"RAX", "RBX", "RCX", "RDX", "RSI", "RDI"}));
  EXPECT_EQ(names_of(r.segment), (Names{"FS", "GS"}));
  EXPECT_EQ(names_of(r.float_control),
            (Names{"ControlWord", "ErrorOffset", "DataOffset", "StatusWord", "TagWord"}));
  EXPECT_TRUE(r.has_float_area);
  for (const RegisterGroup* group : {&r.control, &r.integer, &r.segment})
    for (std::size_t i = 0; i < group->count; ++i) EXPECT_EQ(group->values[i].digits, 16);

  EXPECT_EQ(value_of(r.control, "RIP"), context.Rip);
  EXPECT_EQ(value_of(r.control, "RSP"), context.Rsp);
  EXPECT_EQ(value_of(r.control, "CS"), context.SegCs);
  EXPECT_EQ(value_of(r.float_control, "ControlWord"), context.FltSave.ControlWord);
  const ContextAddresses addresses = context_addresses(&context);
  EXPECT_EQ(addresses.instruction, context.Rip);
  EXPECT_EQ(addresses.stack, context.Rsp);
  EXPECT_EQ(addresses.frame, context.Rbp);
}

#elif defined(__i386__)

TEST(MachineRegisters, ACapturedContextShowsThe32BitBlocksWithItsValues) {
  CONTEXT context{};
  RtlCaptureContext(&context);
  const MachineRegisters r = read_machine_registers(&context);

  using Names = std::vector<std::string>;
  EXPECT_EQ(names_of(r.control), (Names{"EFlags", "CS", "EIP", "SS", "ESP", "EBP"}));
  EXPECT_EQ(names_of(r.integer), (Names{"EAX", "EBX", "ECX", "EDX", "ESI", "EDI"}));
  EXPECT_EQ(names_of(r.segment), (Names{"DS", "ES", "FS", "GS"}));
  for (const RegisterGroup* group : {&r.control, &r.integer, &r.segment})
    for (std::size_t i = 0; i < group->count; ++i) EXPECT_EQ(group->values[i].digits, 8);

  EXPECT_EQ(value_of(r.control, "EIP"), context.Eip);
  EXPECT_EQ(value_of(r.control, "ESP"), context.Esp);
  EXPECT_EQ(value_of(r.control, "CS"), context.SegCs);
  EXPECT_EQ(value_of(r.segment, "DS"), context.SegDs);
  const ContextAddresses addresses = context_addresses(&context);
  EXPECT_EQ(addresses.instruction, context.Eip);
  EXPECT_EQ(addresses.stack, context.Esp);
  EXPECT_EQ(addresses.frame, context.Ebp);
}

// The 32-bit save area packs its eight x87 registers in 10 bytes each, least significant
// byte first: the significand's 8 bytes, then sign and exponent.
TEST(MachineRegisters, TheFloatingSaveAreaShowsItsWordsAndItsPackedRegisters) {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FLOATING_POINT;
  FLOATING_SAVE_AREA& fp = context.FloatSave;
  fp.ControlWord = 0x027F;
  fp.StatusWord = 0x3800;
  fp.TagWord = 0xFFFF;
  fp.ErrorOffset = 0x00401234;
  fp.ErrorSelector = 0x0023;
  fp.DataOffset = 0x0012FF40;
  fp.DataSelector = 0x002B;
  fp.Cr0NpxState = 0x11;
  const unsigned char one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};  // 1.0
  const unsigned char pattern[10] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88, 0x34, 0xC0};
  std::memcpy(fp.RegisterArea, one, sizeof one);
  std::memcpy(fp.RegisterArea + 7 * 10, pattern, sizeof pattern);
  const MachineRegisters r = read_machine_registers(&context);

  EXPECT_EQ(r.control.count + r.integer.count + r.segment.count, 0u);
  using Names = std::vector<std::string>;
  EXPECT_EQ(names_of(r.float_control),
            (Names{"ControlWord", "ErrorOffset", "DataOffset", "StatusWord", "ErrorSelector",
                   "DataSelector", "TagWord", "Cr0NpxState"}));
  EXPECT_EQ(value_of(r.float_control, "ControlWord"), 0x027Fu);
  EXPECT_EQ(value_of(r.float_control, "ErrorOffset"), 0x00401234u);
  EXPECT_EQ(value_of(r.float_control, "DataOffset"), 0x0012FF40u);
  EXPECT_EQ(value_of(r.float_control, "StatusWord"), 0x3800u);
  EXPECT_EQ(value_of(r.float_control, "ErrorSelector"), 0x0023u);
  EXPECT_EQ(value_of(r.float_control, "DataSelector"), 0x002Bu);
  EXPECT_EQ(value_of(r.float_control, "TagWord"), 0xFFFFu);
  EXPECT_EQ(value_of(r.float_control, "Cr0NpxState"), 0x11u);
  ASSERT_TRUE(r.has_float_area);
  EXPECT_EQ(r.float_area[0].exponent, 0x3FFF);
  EXPECT_EQ(r.float_area[0].high, 0x80000000u);
  EXPECT_EQ(r.float_area[0].low, 0u);
  EXPECT_EQ(r.float_area[7].exponent, 0xC034);
  EXPECT_EQ(r.float_area[7].high, 0x88070605u);
  EXPECT_EQ(r.float_area[7].low, 0x04030201u);
  for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(r.float_area[i].exponent, 0) << i;
}

#endif

TEST(MachineRegisters, NoContextHoldsNoBlock) {
  const MachineRegisters r = read_machine_registers(nullptr);
  EXPECT_EQ(r.control.count + r.integer.count + r.segment.count + r.float_control.count, 0u);
  EXPECT_FALSE(r.has_float_area);
}

constexpr std::uintptr_t kUnmappedAddress = 0x10;
MachineRegisters g_at_fault;
ContextAddresses g_addresses_at_fault;

int copy_registers(const ExceptionContext& exception) {
  g_at_fault = read_machine_registers(exception.machine_context);
  g_addresses_at_fault = context_addresses(exception.machine_context);
  return kExecuteHandler;
}

#if defined(__x86_64__)

// A fault whose registers are known: RAX holds the address of the faulting instruction, RCX
// the address it reads, and the x87 stack's top is 1.0.
void fault_with_known_registers() {
  asm volatile(
      "fld1\n\t"
      "leaq 1f(%%rip), %%rax\n\t"
      "movq %0, %%rcx\n"
      "1:\tmovl (%%rcx), %%edx"
      :
      : "i"(kUnmappedAddress)
      : "rax", "rcx", "rdx", "memory");
}

TEST(MachineRegisters, AFaultsContextHoldsTheRegistersAtTheFaultingInstruction) {
  ASSERT_FALSE(run_guarded(fault_with_known_registers, copy_registers));
  asm volatile("fstp %%st(0)" : : : "st");  // the 1.0 that the fault left on the x87 stack

  const std::uint64_t rip = value_of(g_at_fault.control, "RIP");
  EXPECT_EQ(rip, value_of(g_at_fault.integer, "RAX"));
  EXPECT_EQ(value_of(g_at_fault.integer, "RCX"), kUnmappedAddress);
  EXPECT_EQ(g_addresses_at_fault.instruction, rip);
  EXPECT_EQ(g_addresses_at_fault.stack, value_of(g_at_fault.control, "RSP"));
  ASSERT_TRUE(g_at_fault.has_float_area);
  EXPECT_EQ(g_at_fault.float_area[0].exponent, 0x3FFF);  // 1.0 as an x87 register holds it
  EXPECT_EQ(g_at_fault.float_area[0].high, 0x80000000u);
  EXPECT_EQ(g_at_fault.float_area[0].low, 0u);
}

#elif defined(__i386__)

// A fault whose registers are known: EAX holds the address of the faulting instruction, ECX
// the address it reads, and the x87 stack's top is 1.0.
void fault_with_known_registers() {
  asm volatile(
      "fld1\n\t"
      "movl $1f, %%eax\n\t"
      "movl %0, %%ecx\n"
      "1:\tmovl (%%ecx), %%edx"
      :
      : "i"(kUnmappedAddress)
      : "eax", "ecx", "edx", "memory");
}

TEST(MachineRegisters, AFaultsContextHoldsTheRegistersAtTheFaultingInstruction) {
  ASSERT_FALSE(run_guarded(fault_with_known_registers, copy_registers));
  asm volatile("fstp %%st(0)" : : : "st");  // the 1.0 that the fault left on the x87 stack

  const std::uint64_t eip = value_of(g_at_fault.control, "EIP");
  EXPECT_EQ(eip, value_of(g_at_fault.integer, "EAX"));
  EXPECT_EQ(value_of(g_at_fault.integer, "ECX"), kUnmappedAddress);
  EXPECT_EQ(g_addresses_at_fault.instruction, eip);
  EXPECT_EQ(g_addresses_at_fault.stack, value_of(g_at_fault.control, "ESP"));
  ASSERT_TRUE(g_at_fault.has_float_area);
  EXPECT_EQ(g_at_fault.float_area[0].exponent, 0x3FFF);  // 1.0 as an x87 register holds it
  EXPECT_EQ(g_at_fault.float_area[0].high, 0x80000000u);
  EXPECT_EQ(g_at_fault.float_area[0].low, 0u);
}

#endif

}  // namespace
}  // namespace jd::platform
