#include "platform/processor/machine_context.h"

namespace jd::platform {
namespace {

// A register value seen as the address it holds.
const void* as_address(std::uintptr_t value) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): registers hold addresses as integers
  return reinterpret_cast<const void*>(value);
}

}  // namespace

ExceptionContext exception_context_at(std::uint32_t code, const void* ucontext,
                                      const void* fault_address) {
  const ContextAddresses addresses = context_addresses(ucontext);
  ExceptionContext context;
  context.code = code;
  context.fault_address = fault_address;
  context.machine_context = ucontext;
  context.instruction_address = as_address(addresses.instruction);
  context.frame_pointer = as_address(addresses.frame);
  context.stack_pointer = as_address(addresses.stack);
  return context;
}

}  // namespace jd::platform
