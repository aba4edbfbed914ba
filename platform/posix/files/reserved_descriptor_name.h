// Names that reach a standard descriptor which was not open at start-up.
#pragma once

#include <string>

namespace jd::platform {

// True when `name`, its symbolic links followed one component at a time as the system
// follows them, reaches one of this process's own descriptors 0, 1 or 2 that start-up noted
// as not open (/dev/stdout, /dev/fd/1, /proc/self/fd/1, ...): what it would open is the
// /dev/null that holds the descriptor's place, not a file of the user's. Such a name opens as
// it would have without the placeholder: it is not found. Answered without a system call
// while every standard descriptor was open at start-up.
bool reaches_descriptor_not_open(const std::string& name);

}  // namespace jd::platform
