// Running a piece of work that may touch memory it cannot read, such as a broken stack.
#pragma once

namespace jd::platform {

// Runs work(data) on the calling thread. When it faults (an invalid or misaligned memory
// access), the work is abandoned at the fault and false comes back; true when it finished.
// The signal dispositions in force before are restored either way.
bool run_guarded_against_faults(void (*work)(void*), void* data);

}  // namespace jd::platform
