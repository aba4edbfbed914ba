// What the rooms of the Windows signals share about structured exceptions: the run-time's
// own raised exceptions, the fault guard's place before the guarded region, and the way back
// from a vectored handler to the code that set a landing.
#pragma once

#include <windows.h>

namespace jd::platform {

// Marks the exceptions raised by raise_program_exception and debugger_break on the guarded
// region's thread, for as long as the object lives: they interrupt no code of the program's
// (so interrupted_by_fault() stays false), and the filter receives them even while it is
// reporting another exception, as a nested fault is not.
class RaisingProgramException {
 public:
  RaisingProgramException();
  ~RaisingProgramException();
  RaisingProgramException(const RaisingProgramException&) = delete;
  RaisingProgramException& operator=(const RaisingProgramException&) = delete;

 private:
  bool on_region_thread_;
};

// Registers the fault guard's handler now, where memory may still be obtained, rather than
// inside the first report's traceback.
void prepare_fault_guard();

// True when the exception is a fault that a run_guarded_against_faults of the calling thread
// takes: the guarded region leaves it to the guard's handler.
bool fault_guard_takes(const EXCEPTION_RECORD& record);

// Sets `context` so that the thread, once the system resumes it, calls `landing` as if the
// instruction of the exception had called it: on the stack below the exception's, with the
// x87 exceptions that are pending cleared, so that the landing's code does not trip them.
// The landing does not return: it jumps back to the frame that set its jump buffer.
void resume_at_landing(CONTEXT& context, void (*landing)());

}  // namespace jd::platform
