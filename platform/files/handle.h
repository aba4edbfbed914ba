// Handles of the system: file descriptors.
#pragma once

namespace jd::platform {

using Handle = int;
inline constexpr Handle kNoHandle = -1;

enum class StandardStream { Input = 0, Output = 1, Error = 2 };

// Start-up, before anything opens a descriptor: notes which of the descriptors 0, 1 and 2
// are not open and opens /dev/null on each of them, so that no file the program opens later
// can take a standard descriptor's number. A descriptor once noted stays noted.
void reserve_standard_descriptors();

// The descriptor of a standard stream, or kNoHandle when it was not open at start-up (the
// /dev/null in its place is no stream of the program's). Answered from the notes, without a
// system call.
Handle standard_handle(StandardStream stream);

// True for the descriptors of the three standard streams, which the run-time never closes.
constexpr bool is_standard_handle(Handle handle) { return handle >= 0 && handle <= 2; }

}  // namespace jd::platform
