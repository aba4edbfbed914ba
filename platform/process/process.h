// Ending the process, and the process-wide settings of the run-time.
#pragma once

#include <cstdint>

namespace jd::platform {

// Ends the process with the standard library's end-of-process work (exit handlers,
// streams flushed). On POSIX a status wider than 8 bits ends with its low 8 bits; Windows
// keeps the whole 32-bit status (0xC0000018). Away from the main
// thread, or after a fault signal interrupted it, only the standard streams are flushed.
// When another thread began ending the process first, its ending decides: this call then
// waits for it (process_ending.h). Like every ending of the process, it first puts back the
// modes of a terminal that the line editor changed.
[[noreturn]] void end_process(std::uint32_t status);

// The code that the system keeps of a status, as std::exit and _exit take it: its low 8 bits
// on POSIX, all 32 bits on Windows.
int exit_code(std::uint32_t status);

// Ends the process at once, without the standard library's end-of-process work; the same
// holds for an ending that another thread began first.
[[noreturn]] void end_process_at_once(std::uint32_t status);

// A write to a pipe whose reader has gone (EPIPE) or beyond the file-size limit (EFBIG) fails
// instead of killing the process: SIGPIPE and SIGXFSZ are ignored (nothing to do on Windows,
// where such a write simply fails).
void ignore_failing_write_signals();

// Gives up the rest of the time slice once.
void yield_processor();

}  // namespace jd::platform
