// A signal's disposition: whether it is left as the process found it, and its default action
// taken from inside the program's handler of it.
#pragma once

namespace jd::platform {

// True when the signal's disposition is `disposition` (SIG_DFL, SIG_IGN or a handler); false
// also when the system does not tell it (a signal the C library keeps for itself).
bool has_disposition(int signal_number, void (*disposition)(int));

// When the raised signal is delivered on the calling thread.
enum class DefaultActionTaken {
  Now,                 // unblocked first: the action is taken inside the call
  WhenHandlerReturns,  // left blocked, as inside its own handler: taken when the handler returns
};

// Unblocks `signal_number` on the calling thread.
void unblock_signal(int signal_number);

// The signal's disposition becomes the default and the signal is raised again on the calling
// thread: the default action is taken (the process ends, or stops until it is continued). The
// disposition is left at the default: a handler that goes on after a stop sets itself again.
void take_default_action(int signal_number, DefaultActionTaken when);

// Begins the ending that the default action of `signal_number` is about to finish, before it is
// taken: the ending is claimed (unless another thread began one first) and the terminal's found
// modes are put back. The status claimed, 128 and the signal's number as a shell reports such an
// end, is what a second ending ends with should this one not finish.
void begin_ending_by_signal(int signal_number);

}  // namespace jd::platform
