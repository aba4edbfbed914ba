// Ending the process from the thread of a console event, while the main thread still runs.
#pragma once

#include <cstdint>

namespace jd::platform {

// The standard library's end of the process as far as anyone can see it (its standard streams
// are flushed; the program registers no functions to run at exit), without destroying the
// objects of static storage: the main thread may be in the middle of using them, blocked in
// a read into a unit's buffer, or editing a line on the terminal, whose found modes are put
// back first. A stream that another thread holds locked is left as it is rather than waited
// for. On POSIX a status wider than 8 bits ends with its low 8 bits; Windows keeps all 32. When
// another thread began ending the process first, that thread's ending decides: this one waits for
// it, for ever on the main thread, a bounded time on the console event's, which then ends the
// process itself with the status that ending meant (platform/process/process_ending.h).
[[noreturn]] void end_process_beside_main_thread(std::uint32_t status);

}  // namespace jd::platform
