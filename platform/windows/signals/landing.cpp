#include <windows.h>

#include <cstdint>

#include "platform/windows/signals/region_exceptions.h"

namespace jd::platform {

// The system resumes the thread with the context a vectored handler returns, and so ends the
// exception's dispatch as it began it. A jump straight out of the handler would leave the
// dispatcher's frames behind unfinished, with the handler still counted as running; and the
// C library's longjmp unwinds the frames in between, running the cleanups of code that has
// just faulted. So the handler has the thread resumed at a landing, from where a jump that
// restores only the stack and frame pointers (__builtin_longjmp) goes back to the frame that
// set the landing, none of the frames in between being run again or unwound.
void resume_at_landing(CONTEXT& context, void (*landing)()) {
  // x87 exception flags and the summary bit: a pending unmasked exception would fault again
  // at the first waiting x87 instruction.
  constexpr WORD kPendingX87 = 0x80FF;
  const auto landing_address = reinterpret_cast<std::uintptr_t>(landing);
#if defined(__x86_64__)
  // At a routine's entry the stack pointer is 8 below a multiple of 16 (the return address).
  context.Rsp = (context.Rsp & ~DWORD64{15}) - 8;
  context.Rip = landing_address;
  context.FltSave.StatusWord &= static_cast<WORD>(~kPendingX87);
#elif defined(__i386__)
  context.Esp = (context.Esp & ~DWORD{15}) - 4;
  context.Eip = landing_address;
  context.FloatSave.StatusWord &= ~DWORD{kPendingX87};
#else
#error "the landing needs the stack and instruction pointers of this processor"
#endif
}

}  // namespace jd::platform
