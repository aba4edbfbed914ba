// The hang-up of a terminal, which reaches the program as SIGHUP when the events' thread
// waits for it.
#pragma once

#include "platform/files/handle.h"

namespace jd::platform {

// For the events' thread: whether it takes SIGHUP, so that a reader of a hung-up terminal
// waits for the event.
void set_hang_up_awaited(bool awaited);

// True when the character device `terminal` reports a hang-up: a terminal whose other side
// has gone. Asks nothing but a poll without waiting.
bool terminal_hung_up(Handle terminal);

}  // namespace jd::platform
