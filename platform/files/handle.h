// Handles of the system: file descriptors on POSIX, the system's handles on Windows.
#pragma once

#include <cstdint>

namespace jd::platform {

#if defined(_WIN32)
// A HANDLE's bits; kNoHandle is INVALID_HANDLE_VALUE.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;
#else
using Handle = int;
inline constexpr Handle kNoHandle = -1;
#endif

enum class StandardStream { Input = 0, Output = 1, Error = 2 };

// Start-up, before anything opens a file. On POSIX: notes which of the descriptors 0, 1 and 2
// are not open and puts a placeholder of the process's own on each of them, so that no file
// the program opens later can take a standard descriptor's number (where the system makes a
// file of the process's own, a name that reaches the placeholder is not found; elsewhere
// /dev/null holds the place, and the name opens it); a descriptor once noted stays noted. On
// Windows: notes the three standard handles as the process was given them (nothing is reserved).
void reserve_standard_descriptors();

// The handle of a standard stream, or kNoHandle when the process was started without one (on
// POSIX the placeholder in its place is no stream of the program's; on Windows a null handle
// counts as none). Answered from the notes, without a system call.
Handle standard_handle(StandardStream stream);

// True for the handles of the three standard streams, which the run-time never closes.
#if defined(_WIN32)
bool is_standard_handle(Handle handle);
#else
constexpr bool is_standard_handle(Handle handle) { return handle >= 0 && handle <= 2; }
#endif

}  // namespace jd::platform
