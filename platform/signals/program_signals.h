// The guarded region: the processor's faults on the thread that runs the main routine
// become program exceptions, offered to the region's exception filter.
#pragma once

#include "platform/signals/exception_context.h"

namespace jd::platform {

// The filter's results.
inline constexpr int kExecuteHandler = 1;      // leave the guarded region
inline constexpr int kContinueSearch = 0;      // the system's handling: the default action
inline constexpr int kContinueExecution = -1;  // go on where the exception occurred

using ExceptionFilter = int (*)(const ExceptionContext& exception);

// Runs `body` in the guarded region. On Windows every structured exception of the calling
// thread while it runs (not the C++ run-time's own) is offered to `filter` with its code and
// CONTEXT, a stack overflow on a stack of its own; 0 is the system's handling, which ends the
// process with the exception's code. On POSIX: while it runs, SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGTRAP on this thread are handled on an alternate signal stack (so that a stack overflow
// can be reported) and offered to `filter` with their exception code and context. The
// filter's 1 leaves the region (run_guarded returns false); 0 restores the signal's default
// disposition and raises it again, so the process ends by it (the terminal's found modes
// put back first); -1 returns from the handler.
// Returns true when `body` returns. The previous dispositions are back afterwards.
bool run_guarded(void (*body)(), ExceptionFilter filter);

// True when `handler` (the address of a signal handler) is the guarded region's own handler
// of faults.
bool is_program_exception_handler(const void* handler);

// True once a fault signal has interrupted the guarded region's thread and the code it
// interrupted has not been resumed: the exception is being reported, or the region was left
// after it. That code may have held a lock of the heap, so the process must end without
// freeing memory.
bool interrupted_by_fault();

}  // namespace jd::platform
