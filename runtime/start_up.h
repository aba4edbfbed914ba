// The process from its entry to its normal end.
#pragma once

namespace jd {

// Prepares the run-time, runs the dialogue and ends the process with status 0, or
// with the status of the condition, event or exception that ended it first.
[[noreturn]] void start_program();

}  // namespace jd
