#include "platform/process/process.h"

#include <sched.h>
#include <signal.h>

namespace jd::platform {

void ignore_failing_write_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void yield_processor() { ::sched_yield(); }

}  // namespace jd::platform
