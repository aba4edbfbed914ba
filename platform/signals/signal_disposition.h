// The dispositions of the signals that decide whether the program handles an event or an
// exception itself.
#pragma once

namespace jd::platform {

// SIGINT, SIGQUIT (the break key), SIGSEGV, SIGILL and SIGFPE.
enum class ConsultedSignal { Interrupt, Break, AccessViolation, IllegalInstruction, FloatingPoint };

// True when the signal's disposition is a handler of the program's own: anything but the
// default, ignore, or the run-time's own handler.
bool program_has_own_handler(ConsultedSignal signal);

}  // namespace jd::platform
