// The registers of a CONTEXT record, in the blocks and under the names of the POSIX build's
// dump, read from a captured context and from the context of a real fault.
#include "platform/processor/machine_registers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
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

TEST(MachineRegisters, NoContextHoldsNoBlock) {
  const MachineRegisters r = read_machine_registers(nullptr);
  EXPECT_EQ(r.control.count + r.integer.count + r.segment.count + r.float_control.count, 0u);
  EXPECT_FALSE(r.has_float_area);
}

// A fault whose registers are known: RAX holds the address of the faulting instruction, RCX
// the address it reads, and the x87 stack's top is 1.0.
constexpr std::uintptr_t kUnmappedAddress = 0x10;
MachineRegisters g_at_fault;
ContextAddresses g_addresses_at_fault;

int copy_registers(const ExceptionContext& exception) {
  g_at_fault = read_machine_registers(exception.machine_context);
  g_addresses_at_fault = context_addresses(exception.machine_context);
  return kExecuteHandler;
}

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

}  // namespace
}  // namespace jd::platform
