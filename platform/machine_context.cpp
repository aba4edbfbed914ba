/*
 * Fills an exception context from a saved machine state, choosing the register names by processor
 * at compile time. On a processor without a branch here, the three register addresses keep the
 * values that ExceptionContext starts with.
 */
#include "platform/machine_context.h"

#include <ucontext.h>

namespace jd::platform {
namespace {

// A register value seen as the address it holds.
const void* as_address(unsigned long long value) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): registers hold addresses as integers
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(value));
}

}  // namespace

ExceptionContext exception_context_at(std::uint32_t code, const void* ucontext,
                                      const void* fault_address) {
  ExceptionContext context;
  context.code = code;
  context.fault_address = fault_address;
  context.machine_context = ucontext;
  // The state is dereferenced here, so `ucontext` must not be null.
  const auto& machine = static_cast<const ucontext_t*>(ucontext)->uc_mcontext;
#if defined(__x86_64__)
  context.instruction_address = as_address(machine.gregs[REG_RIP]);
  context.frame_pointer = as_address(machine.gregs[REG_RBP]);
  context.stack_pointer = as_address(machine.gregs[REG_RSP]);
#elif defined(__i386__)
  // These registers are signed 32-bit values: 0xC0001000 widens to 0xFFFFFFFFC0001000, and
  // as_address cuts it back to 0xC0001000.
  context.instruction_address = as_address(machine.gregs[REG_EIP]);
  context.frame_pointer = as_address(machine.gregs[REG_EBP]);
  context.stack_pointer = as_address(machine.gregs[REG_ESP]);
#elif defined(__aarch64__)
  // The calling convention keeps the frame pointer in x29.
  context.instruction_address = as_address(machine.pc);
  context.frame_pointer = as_address(machine.regs[29]);
  context.stack_pointer = as_address(machine.sp);
#else
  (void)machine;
#endif
  return context;
}

}  // namespace jd::platform
