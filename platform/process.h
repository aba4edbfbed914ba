// Ending the process, and the process-wide settings of the run-time.
#pragma once

#include <cstdint>

namespace jd::platform {

// Ends the process with the standard library's end-of-process work (exit handlers,
// streams flushed). A status wider than 8 bits ends with its low 8 bits.
[[noreturn]] void end_process(std::uint32_t status);

// Ends the process at once, without the standard library's end-of-process work.
[[noreturn]] void end_process_at_once(std::uint32_t status);

// A write to a pipe whose reader has gone fails with EPIPE instead of killing the process.
void ignore_broken_pipe_signal();

// Gives up the rest of the time slice once.
void yield_processor();

}  // namespace jd::platform
