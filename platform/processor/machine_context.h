// Reading the registers that an exception's context shows first out of a ucontext_t.
#pragma once

#include <cstdint>

#include "platform/signals/exception_context.h"

namespace jd::platform {

// The exception context of `code` at the machine state `ucontext` (a ucontext_t, from a
// signal or from getcontext): instruction address, frame pointer and stack pointer.
ExceptionContext exception_context_at(std::uint32_t code, const void* ucontext,
                                      const void* fault_address);

// The three addresses as the processor's registers in `ucontext` hold them; 0 where the
// processor is not one whose registers are known here. Each architecture reads its own
// (platform/processor/<architecture>/machine_registers.cpp).
struct ContextAddresses {
  std::uintptr_t instruction = 0;
  std::uintptr_t frame = 0;
  std::uintptr_t stack = 0;
};
ContextAddresses context_addresses(const void* ucontext);

}  // namespace jd::platform
