// Program exceptions raised by the run-time itself on the current thread.
#pragma once

#include <cstdint>

namespace jd::platform {

// Raises an exception with the given code on the current thread, as if the processor had
// raised it: the handler of the guarded region receives it with the context of this call.
// A non-continuable exception never returns here.
void raise_program_exception(std::uint32_t code, bool noncontinuable);

// A breakpoint exception on the current thread; under a debugger it stops here.
void debugger_break();

}  // namespace jd::platform
