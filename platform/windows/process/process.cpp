#include "platform/process/process.h"

#include <windows.h>

namespace jd::platform {

// A write to a pipe whose reader has gone fails (ERROR_NO_DATA, ERROR_BROKEN_PIPE): the
// system sends no signal that would end the process.
void ignore_failing_write_signals() {}

void yield_processor() { ::Sleep(0); }

}  // namespace jd::platform
