// Ending the process from the thread of a console event, while the main thread still runs.
#pragma once

#include <cstdint>

namespace jd::platform {

// The standard library's end of the process as far as anyone can see it (its streams are
// flushed; the program registers no functions to run at exit), without destroying the
// objects of static storage: the main thread may be in the middle of using them, blocked in
// a read into a unit's buffer, or editing a line on the terminal, whose found modes are put
// back first. A status wider than 8 bits ends with its low 8 bits.
[[noreturn]] void end_process_beside_main_thread(std::uint32_t status);

}  // namespace jd::platform
