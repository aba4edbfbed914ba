// The process from its entry to its normal end.
#pragma once

namespace jd {

using MainRoutine = void (*)();

// Reserves the standard descriptors that are not open (platform/files/handle.h) before anything
// opens a descriptor, sets the floating-point environment, initialises the run-time, then
// runs the division check and `main_routine` in the guarded region; ends the process with
// status 0 when the routine returns or the region is left after a program exception, or with
// the status of the condition, event or exception that ended it first.
[[noreturn]] void start_program(MainRoutine main_routine);

}  // namespace jd
