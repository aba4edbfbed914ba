#include "platform/terminal/terminal_modes.h"

namespace jd::platform {

// The console edits the lines itself and the program never changes its modes, so there is
// no reading thread of an editor, nothing to put back and nothing to hold.

// No modes are noted: nothing is ever put back.
bool note_found_terminal_modes(Handle) { return false; }

// Without an editor no thread is the reading thread.
bool on_reading_thread() { return false; }

// There is no reading thread to send to.
void send_to_reading_thread(int) {}

// No editor is entered, so no ending has a reading thread to hold.
void enter_editor() {}

void leave_editor() {}

// The modes the console was found in are still its modes.
void put_back_terminal_modes() {}

void put_back_terminal_modes_for_ending() {}

void hold_reading_thread_if_ending() {}

void note_hold_signal(int) {}

// A console has no foreground and background jobs: the process may always use it.
bool in_terminal_foreground(Handle) { return true; }

bool in_terminal_background(Handle) { return false; }

}  // namespace jd::platform
