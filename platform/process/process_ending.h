// How the process ends, and who ends it. The main thread and the console-event thread may both
// set out to end it (a severe report on one, an event on the other); the first thread to begin
// an ending owns it and decides the exit status, and the other one leaves it to that thread. An
// event always ends the run, though: when the main thread owns the ending and does not end the
// process within a bounded time (it may be blocked for good in a write to a pipe that nobody
// reads), the event's thread ends it, after its own report, with the status the owner was
// ending with: the first ending decides it. What the main thread had not written yet is lost.
// No thread ever waits for the other on a lock.
//
// One record says who began the ending: the claim below. Every ending claims it before it
// touches anything the other thread may be using; the terminal's modes ask it which thread that
// was (platform/terminal/terminal_modes.h).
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

// The number of the thread that began the ending (this_thread_number), 0 while none has.
std::uint32_t ending_thread();

// The calling thread's number in the system, never 0.
std::uint32_t this_thread_number();

// True on the process's main thread.
bool on_main_thread();

// Ends the process with the standard library's end-of-process work (exit handlers,
// streams flushed). On POSIX a status wider than 8 bits ends with its low 8 bits; Windows
// keeps the whole 32-bit status (0xC0000018). Away from the main thread, or after a fault
// signal interrupted it, the process ends as beside the main thread (below). When another
// thread began ending the process first, its ending decides: this call then waits for it.
// Like every ending of the process, it first puts back the modes of a terminal that the line
// editor changed.
[[noreturn]] void end_process(std::uint32_t status);

// Ends the process at once, without the standard library's end-of-process work; the same
// holds for an ending that another thread began first.
[[noreturn]] void end_process_at_once(std::uint32_t status);

// The standard library's end of the process as far as anyone can see it (its standard streams
// are flushed; the program registers no functions to run at exit), without destroying the
// objects of static storage: the main thread may be in the middle of using them, blocked in
// a read into a unit's buffer, or editing a line on the terminal, whose found modes are put
// back first. A stream that another thread holds locked is left as it is rather than waited
// for. When another thread began ending the process first, that thread's ending decides: this
// one waits for it, for ever on the main thread, a bounded time on the console event's, which
// then ends the process itself with the status that ending meant.
[[noreturn]] void end_process_beside_main_thread(std::uint32_t status);

// The code that the system keeps of a status, as std::exit and _exit take it: its low 8 bits
// on POSIX, all 32 bits on Windows.
int exit_code(std::uint32_t status);

// For a thread whose ending came second. On the main thread it waits, without taking any
// lock, until the owner of the ending has ended the process. On the console-event thread it
// waits for that a bounded time, then returns: the caller ends the process itself.
void settle_second_ending();

// For the main thread whose ending came second: waits until the owner has ended the process.
[[noreturn]] void leave_ending_to_its_owner();

}  // namespace jd::platform
