// A signal's default action taken from inside the program's handler of it.
#pragma once

namespace jd::platform {

// The signal's disposition becomes the default and the signal is raised again on the calling
// thread, unblocked there: the default action is taken now (the process ends, or stops until
// it is continued). The disposition is left at the default: a handler that goes on after a
// stop sets itself again.
void take_default_action(int signal_number);

}  // namespace jd::platform
