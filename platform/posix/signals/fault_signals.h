// The signals that the processor's faults arrive as, for the handlers of the guarded region and
// of the console events.
#pragma once

#include <signal.h>

namespace jd::platform {

// Adds SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGTRAP to `set`.
void add_fault_signals(sigset_t& set);

}  // namespace jd::platform
