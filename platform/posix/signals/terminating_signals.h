// The signals whose default action ends the process and that are no console events
// (SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGABRT, the real-time signals and the like; the
// processor's faults are the guarded region's): while lines are edited, each first puts the
// terminal's found modes back, as every ending does, and then takes its default action, so
// that the process still ends by that signal, with no report. A signal found ignored or
// handled stays as it was.
#pragma once

namespace jd::platform {

// From now on; the signals taken are those whose disposition is the default at the first call.
void handle_terminating_signals();

// Gives those signals their default action again, while the process is stopped: one of them
// then ends a stopped process at once, as it would have.
void default_terminating_signals();

}  // namespace jd::platform
