#include "platform/raise_exception.h"

#include <signal.h>

#include "platform/process.h"

namespace jd::platform {

// Until the guarded region receives run-time exceptions, an exception that no handler takes
// ends the process with its code, as the system's last-chance handling does.
void raise_program_exception(std::uint32_t code, bool noncontinuable) {
  if (noncontinuable) end_process(code);
}

void debugger_break() { ::raise(SIGTRAP); }

}  // namespace jd::platform
