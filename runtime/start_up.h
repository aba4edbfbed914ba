// The process from its entry to its normal end.
#pragma once

#include "dialogue/jdconvert.h"

namespace jd {

using MainRoutine = void (*)();

// Sets the floating-point environment, initialises the run-time, then runs the division
// check and `main_routine` in the guarded region; ends the process with status 0 when the
// routine returns or the region is left after a program exception, or with the status of
// the condition, event or exception that ended it first.
[[noreturn]] void start_program(MainRoutine main_routine);

// The program's entry: the start-up above around the dialogue.
[[noreturn]] inline void start_program() { start_program(JDCONVERT); }

}  // namespace jd
