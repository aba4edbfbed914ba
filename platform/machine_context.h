// Reading the registers that an exception's context shows first out of a ucontext_t.
#pragma once

#include <cstdint>

#include "platform/exception_context.h"

namespace jd::platform {

// The exception context of `code` at the machine state `ucontext` (a ucontext_t, from a
// signal or from getcontext): instruction address, frame pointer and stack pointer.
ExceptionContext exception_context_at(std::uint32_t code, const void* ucontext,
                                      const void* fault_address);

}  // namespace jd::platform
