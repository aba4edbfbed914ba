// The modes of the terminal whose lines are edited, on a system whose program edits them
// itself: the modes the program found it in, which every ending puts back
// (platform/terminal/terminal_modes.h), and who may put which modes on it when.
//
// Who writes the terminal's modes:
// - The found modes may be put back by any thread and any signal handler, at any time: the
//   endings do, and so does the stop key. Nothing else is ever written from there.
// - Every other mode (the editor's, the line-editing library's own) is written by the reading
//   thread alone, and only inside the editor: from enter_editor() to leave_editor(), which
//   comes once the found modes are back. Once another thread has begun an ending, the
//   reading thread that enters the editor is held there for good.
// - An ending first claims the ending (platform/process/process_ending.h: the claim says which
//   thread began it), then says so (put_back_terminal_modes_for_ending). When the reading
//   thread is inside the editor, the ending holds it where it stands, by a signal whose
//   handler does not return on that thread (hold_reading_thread_if_ending): the handler runs
//   only once a call that was writing modes has returned, and an interrupted wait to write
//   them is not taken up again. Only then are the found modes put back, so they are the last modes
//   written, in every interleaving. An ending that the reading thread began or owns (a fault
//   inside the editor) is not held: it goes on to end the process.
// Nothing here takes a lock: the ending waits for the hold a bounded time (a reading thread
// that cannot take the signal does not keep the process alive), and a held reading thread
// waits for the process to end. The terminal is touched only while the process is its
// foreground: a job that a shell has stopped or moved to the background does not own it.
#pragma once

#include "platform/files/handle.h"
#include "platform/terminal/terminal_modes.h"

namespace jd::platform {

// On the reading thread, before the editor first changes the terminal `handle`: notes its
// modes as they are now, and the calling thread as the reading thread. False when the modes
// cannot be read (then nothing is ever put back).
bool note_found_terminal_modes(Handle handle);

// True on the reading thread.
bool on_reading_thread();

// Sends `signal_number` to the reading thread alone; nothing before the modes are noted.
void send_to_reading_thread(int signal_number);

// The reading thread enters the editor, before anything that may change the terminal's modes.
// When another thread has begun an ending, the reading thread is held here for good.
void enter_editor();

// The reading thread leaves the editor, once the found modes are back.
void leave_editor();

// Puts the found modes back when the reading thread is inside the editor: at once (output
// still queued is not waited for) and only while the process is the terminal's foreground,
// so that it never stops or waits. Safe in a signal handler.
void put_back_terminal_modes();

// For the handler of the hold signal (and the reading thread itself): holds the reading
// thread for good when another thread, which does not leave the ending to the reading
// thread, has begun an ending while the reading thread is inside the editor.
void hold_reading_thread_if_ending();

// The signal whose handler calls hold_reading_thread_if_ending; without one, an ending puts
// the found modes back without holding the reading thread.
void note_hold_signal(int signal_number);

// True while the process is the foreground of the terminal `handle`, or when the terminal
// cannot say (it is not the process's controlling terminal, or it has hung up).
bool in_terminal_foreground(Handle handle);

// True while the process is in the background of the terminal `handle` and a shell can bring
// it back: its parent, in the same session, is in another process group. Without one (the
// group is orphaned) nothing will bring it back, and a read or a change of modes from the
// background fails at once instead of stopping the process.
bool in_terminal_background(Handle handle);

}  // namespace jd::platform
