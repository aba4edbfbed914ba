// The modes of the terminal whose lines are edited, as the program found them: the editor
// changes them while a line is typed, and every ending of the process puts them back.
#pragma once

#include <termios.h>

#include "platform/handle.h"

namespace jd::platform {

// Notes the modes of the terminal `handle` as they are now, before the editor touches it;
// false when they cannot be read (then nothing is ever put back).
bool note_found_terminal_modes(Handle handle);

// The modes noted by note_found_terminal_modes.
const termios& found_terminal_modes();

// Says whether the terminal may now be in other modes than it was found in (the editor is
// at work) or is back in the found ones.
void set_terminal_modes_changed(bool changed);

// Puts the found modes back when the editor may have changed them, at once (output still
// queued is not waited for) and only while the process is the terminal's foreground, so
// that it never stops or waits. Safe in a signal handler; every ending calls it.
void put_back_terminal_modes();

// The same, for an ending of the process: from then on the editor cannot take the terminal
// again (see process_is_ending).
void put_back_terminal_modes_for_ending();

// True once an ending has put the modes back: an editor that enters its modes afterwards
// (the main thread starting a line while the event thread ends the process) must leave them.
bool process_is_ending();

}  // namespace jd::platform
