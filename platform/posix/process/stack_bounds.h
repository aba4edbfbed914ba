// How far the main thread's stack may grow: where a fault is the stack failing to grow, for
// the handler of the guarded region's faults.
#pragma once

#include <cstdint>

namespace jd::platform {

struct StackBounds {
  std::uintptr_t low = 0;   // the lowest address the stack may reach, less the kernel's gap
  std::uintptr_t high = 0;  // the top of the stack; 0 when the bounds are not known
};

// The bounds of the growing stack that holds `mark` (an address in the main thread's
// stack): from its top down to its size limit, or to the mapping below it when that comes
// first, and the kernel's gap of 1 MiB below that. Read from /proc/self/maps and the stack's
// size limit with calls that are safe in a signal handler, so that only a fault asks for them.
// Unknown (high 0) when the map cannot be read or does not hold `mark`.
StackBounds stack_bounds_around(const void* mark);

}  // namespace jd::platform
