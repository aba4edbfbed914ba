#include "platform/process/process.h"

#include <windows.h>

namespace jd::platform {

// The whole status: a condition's value as the system's code (0xC0000018), which the C library
// hands to ExitProcess bit for bit.
int exit_code(std::uint32_t status) { return static_cast<int>(status); }

// A write to a pipe whose reader has gone fails (ERROR_NO_DATA, ERROR_BROKEN_PIPE): the
// system sends no signal that would end the process.
void ignore_failing_write_signals() {}

void yield_processor() { ::Sleep(0); }

}  // namespace jd::platform
