// The stop key (control-Z) and the continuation (fg, bg) while lines are edited. The stop is
// taken on the reading thread, so that it never meets the editor changing the terminal's
// modes: the found modes go back, the process stops, and once it continues the reading
// thread is told, and it puts the editing modes back and draws the line again as soon as the
// process is the terminal's foreground. Stopping and continuing are no console events.
#pragma once

#include "platform/files/handle.h"

namespace jd::platform {

// On the reading thread: handles SIGTSTP and SIGCONT from now on; a stop that the process
// found ignored stays ignored, and so does a continuation: the line is not drawn again after
// it. SIGCONT's handler also holds the reading thread for an ending (editor_modes.h), so it
// is set, and the signal let through to the reading thread, whatever the process found.
// False when the handlers cannot be set.
bool handle_stop_and_continue();

// The descriptor that becomes readable when the process has continued after a stop;
// kNoHandle before handle_stop_and_continue.
Handle continuation_handle();

// True when the process has continued since the last call.
bool take_continuation();

}  // namespace jd::platform
