// The stop key (control-Z) while a line is edited: the terminal goes back to the modes it
// was found in while the program is stopped, and when it continues (fg) the editing modes
// come back and the line is drawn again. Stopping and continuing are no console events.
#pragma once

#include <termios.h>

#include "platform/handle.h"

namespace jd::platform {

// Handles SIGTSTP and SIGCONT for the editor of the terminal `terminal` from now on; a
// signal that the process found ignored or handled stays as it was. False when the handlers
// cannot be set.
bool handle_stop_and_continue(Handle terminal);

// The modes in which the editor edits a line, put back when the process continues; the
// first modes noted stay.
void note_editing_modes(const termios& modes);

// Says whether a line is being edited now.
void set_line_being_edited(bool edited);

// The descriptor that becomes readable when the process has continued while a line was
// being edited; kNoHandle before handle_stop_and_continue.
Handle continuation_handle();

// True when the process has continued since the last call: the line must be drawn again.
bool take_continuation();

}  // namespace jd::platform
