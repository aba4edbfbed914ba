// Who ends the process. The main thread and the console-event thread may both set out to end
// it (a severe report on one, an event on the other); the first thread to begin an ending
// owns it and decides the exit status, and the other one leaves it to that thread.
#pragma once

namespace jd::platform {

// Claims the ending of the process for the calling thread: true when no thread had begun an
// ending yet, or when the calling thread already owns it.
bool claim_process_ending();

// True when the calling thread owns the ending of the process.
bool ending_process_here();

// For a thread whose ending came second: it waits, without taking any lock, until the owner
// of the ending has ended the process.
[[noreturn]] void leave_ending_to_its_owner();

}  // namespace jd::platform
