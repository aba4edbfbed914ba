#include "platform/process/process.h"

#include <sched.h>
#include <signal.h>

namespace jd::platform {

int exit_code(std::uint32_t status) { return static_cast<int>(status & 0xFFu); }

void ignore_broken_pipe_signal() { ::signal(SIGPIPE, SIG_IGN); }

void yield_processor() { ::sched_yield(); }

}  // namespace jd::platform
