#include "platform/raise_exception.h"

#include <signal.h>
#include <ucontext.h>

#include "platform/machine_context.h"
#include "platform/process.h"
#include "platform/program_signals.h"

namespace jd::platform {

// The exception starts here, with the machine state of this call: the guarded region's
// filter receives it as if the processor had raised it. An exception that no filter takes
// ends the process with its code, as the system's last-chance handling does.
void raise_program_exception(std::uint32_t code, bool noncontinuable) {
  ucontext_t here;
  if (getcontext(&here) != 0) end_process_at_once(code);
  int result = offer_run_time_exception(exception_context_at(code, &here, nullptr));
  if (result == kContinueExecution && !noncontinuable) return;
  end_process_at_once(code);
}

void debugger_break() { ::raise(SIGTRAP); }

}  // namespace jd::platform
