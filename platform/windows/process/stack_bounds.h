// How far a thread's stack may grow, as the system's map of the address space tells.
#pragma once

#include <cstdint>

namespace jd::platform {

struct StackBounds {
  std::uintptr_t low = 0;   // the bottom of the stack's reservation
  std::uintptr_t high = 0;  // the top of the stack; 0 when the bounds are not known
};

// The bounds of the stack that holds `mark`. Unknown (high 0) when `mark` is not in memory
// the stack has committed.
StackBounds stack_bounds_around(const void* mark);

}  // namespace jd::platform
