// Handles of the system: file descriptors.
#pragma once

namespace jd::platform {

using Handle = int;
inline constexpr Handle kNoHandle = -1;

enum class StandardStream { Input = 0, Output = 1, Error = 2 };

// The descriptor of a standard stream, or kNoHandle when it is not open.
Handle standard_handle(StandardStream stream);

// True for the descriptors of the three standard streams, which the run-time never closes.
constexpr bool is_standard_handle(Handle handle) { return handle >= 0 && handle <= 2; }

}  // namespace jd::platform
