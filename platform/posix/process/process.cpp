#include "platform/process/process.h"

#include <sched.h>
#include <signal.h>

namespace jd::platform {

int exit_code(std::uint32_t status) { return static_cast<int>(status & 0xFFu); }

void ignore_failing_write_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void yield_processor() { ::sched_yield(); }

}  // namespace jd::platform
