// The modes of the terminal whose lines are edited: the modes the program found it in, which
// every ending puts back. Who may put which modes on the terminal when is written where the
// editor lives (platform/posix/terminal/editor_modes.h); a system whose console edits its
// lines itself has nothing to put back.
#pragma once

namespace jd::platform {

// For an ending of the process, by the thread that ends it once it has claimed the ending (or
// found another thread's claim): puts the found modes back, and from now on the editing modes
// are never written again; a reading thread inside the editor is held first. Call it when the
// ending needs nothing more from the reading thread: that thread may be held wherever it
// stands. Safe in a signal handler.
void put_back_terminal_modes_for_ending();

}  // namespace jd::platform
