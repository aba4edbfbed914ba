// The console control handler: control-C, control-BREAK and the closing of the window.
#pragma once

#include <cstdint>

namespace jd {

// Takes the event number (0 control-C, 1 control-BREAK, 2 the window is being closed).
// Returns false for an event that it declines: another kind of event, or control-C or
// control-BREAK while the program has a handler of its own for the signal. An event that
// it takes is reported as condition 200 and ends the process with the event number as exit
// status, so the call does not return.
bool on_console_event(int event);

// Runs close_all_units, then ends the process with `status`: the standard library's streams
// are flushed, and the objects that the main thread may still be using stay as they are.
[[noreturn]] void end_after_console_event(std::uint32_t status);

}  // namespace jd
