// The console control events: on POSIX the terminal's interrupt key, its quit key and its
// hang-up; on Windows the console's own events, which the system hands to a routine
// registered with SetConsoleCtrlHandler on a thread it creates for each.
#pragma once

namespace jd::platform {

// Event numbers: SIGINT is control-C, SIGQUIT control-BREAK, SIGHUP the window closed.
inline constexpr int kControlCEvent = 0;
inline constexpr int kControlBreakEvent = 1;
inline constexpr int kWindowCloseEvent = 2;

// Takes an event number; false declines the event, which then gets the signal's own
// disposition. An event that it takes ends the process, so it does not return. The run-time's
// handler (its report and its closing of the units) is how the platform calls the run-time back
// for an event, as the guarded region's filter is for a program exception.
using ConsoleEventHandler = bool (*)(int event);

// On Windows: registers the routine that hands events 0, 1 and 2 to `handler` and declines
// the others. On POSIX: blocks SIGINT, SIGQUIT and SIGHUP in the calling thread, and so in every
// thread started after it, and starts the thread that waits for them and hands each to `handler`.
// That thread also keeps the fault signals blocked: one sent to the process goes to the main
// thread. A signal that was ignored when the process started stays ignored: its event is
// declined. Call it before any other thread starts. When the thread cannot be started, the
// signals get a handler of the run-time's that hands each event over on the thread it
// interrupts (an event is never the silent default action), and the call returns false.
bool register_console_event_handler(ConsoleEventHandler handler);

// True for that handler: a disposition of the run-time's, not of the program's own.
bool is_console_event_handler(const void* handler);

}  // namespace jd::platform
