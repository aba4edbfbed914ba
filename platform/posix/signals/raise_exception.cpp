#include "platform/signals/raise_exception.h"

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>

#include "platform/posix/signals/run_time_exception.h"
#include "platform/process/process.h"
#include "platform/process/process_ending.h"
#include "platform/process/test_hooks.h"
#include "platform/processor/machine_context.h"
#include "platform/signals/program_signals.h"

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

// On a thread that keeps the fault signals blocked (the console-event thread), the break
// would otherwise wait there unseen.
void debugger_break() {
  sigset_t trap;
  sigemptyset(&trap);
  sigaddset(&trap, SIGTRAP);
  pthread_sigmask(SIG_UNBLOCK, &trap, nullptr);
  write_coverage_counts();
  ::raise(SIGTRAP);
}

}  // namespace jd::platform
