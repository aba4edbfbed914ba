// Who ends the process. The main thread and the console-event thread may both set out to end
// it (a severe report on one, an event on the other); the first thread to begin an ending
// owns it and decides the exit status, and the other one leaves it to that thread. An event
// always ends the run, though: when the main thread owns the ending and does not end the
// process within a bounded time (it may be blocked for good in a write to a pipe that nobody
// reads), the event's thread ends it, after its own report, with the status the owner was
// ending with: the first ending decides it. What the main thread had not written yet is lost.
// No thread ever waits for the other on a lock.
#pragma once

#include <cstdint>

namespace jd::platform {

// Claims the ending of the process for the calling thread, which means to end it with
// `status`: true when no thread had begun an ending yet, or when the calling thread already
// owns it (its status is then `status`). The owner and its status are set in one step.
bool claim_process_ending(std::uint32_t status);

// The status that the owner of the ending means to end the process with; `status` while no
// thread owns it.
std::uint32_t owners_status(std::uint32_t status);

// True when the calling thread owns the ending of the process.
bool ending_process_here();

// The calling thread's number in the system, never 0.
std::uint32_t this_thread_number();

// True on the process's main thread.
bool on_main_thread();

// For a thread whose ending came second. On the main thread it waits, without taking any
// lock, until the owner of the ending has ended the process. On the console-event thread it
// waits for that a bounded time, then returns: the caller ends the process itself.
void settle_second_ending();

// For the main thread whose ending came second: waits until the owner has ended the process.
[[noreturn]] void leave_ending_to_its_owner();

}  // namespace jd::platform
