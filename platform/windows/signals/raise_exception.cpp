#include "platform/signals/raise_exception.h"

#include <windows.h>

#include "platform/process/test_hooks.h"
#include "platform/windows/signals/region_exceptions.h"

namespace jd::platform {

// The system dispatches the exception from here: the guarded region's filter receives it
// with the context of the call, and one that nobody takes ends the process with its code.
// A non-continuable one that the filter would continue ends the process the same way.
void raise_program_exception(std::uint32_t code, bool noncontinuable) {
  RaisingProgramException raising;
  ::RaiseException(code, noncontinuable ? EXCEPTION_NONCONTINUABLE : 0, 0, nullptr);
}

void debugger_break() {
  RaisingProgramException raising;
  write_coverage_counts();
  ::DebugBreak();
}

}  // namespace jd::platform
