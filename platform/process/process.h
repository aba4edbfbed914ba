// The process-wide settings of the run-time. How the process ends: process_ending.h.
#pragma once

namespace jd::platform {

// A write to a pipe whose reader has gone (EPIPE) or beyond the file-size limit (EFBIG) fails
// instead of killing the process: SIGPIPE and SIGXFSZ are ignored (nothing to do on Windows,
// where such a write simply fails).
void ignore_failing_write_signals();

// Gives up the rest of the time slice once.
void yield_processor();

}  // namespace jd::platform
