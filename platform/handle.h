// Handles of the system: file descriptors.
#pragma once

namespace jd::platform {

using Handle = int;
inline constexpr Handle kNoHandle = -1;

enum class StandardStream { Input = 0, Output = 1, Error = 2 };

// The descriptor of a standard stream, or kNoHandle when it is not open.
Handle standard_handle(StandardStream stream);

}  // namespace jd::platform
