// What the system shows of a running program, to know when it waits for input.
#pragma once

#include <sys/types.h>

namespace jdtest {

// The threads of the process; 0 when it is gone.
int thread_count(pid_t pid);

// The state of its main thread as /proc shows it ('R', 'S', 'Z', ...); '?' when it is gone.
char main_thread_state(pid_t pid);

// True when the main thread (or, for a_thread_sleeps_in, any thread) sleeps inside the system
// call of that number (SYS_read, SYS_write, ...): blocked there, not merely passing through.
bool main_thread_sleeps_in(pid_t pid, long system_call);
bool a_thread_sleeps_in(pid_t pid, long system_call);

// The run-time's two threads are there and the main thread sleeps in a read: it waits for
// input.
bool asleep_in_a_read(pid_t pid);

// True when it has ended (a zombie not yet reaped, or gone).
bool has_ended(pid_t pid);

// A child of the process (the job of a shell), 0 while it has none.
pid_t child_of(pid_t parent);

// Polls asleep_in_a_read for up to 10 seconds; false at once when the process ends.
bool waiting_for_an_answer(pid_t pid);

}  // namespace jdtest
