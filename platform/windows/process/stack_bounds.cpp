#include "platform/windows/process/stack_bounds.h"

#include <windows.h>

namespace jd::platform {

// A thread's stack is one reservation of the address space: the system commits its pages
// from the top down as the stack grows, behind a guard page, and a stack that reaches the
// bottom of the reservation overflows with an exception of its own. The bounds are those of
// the reservation that holds `mark`, found region by region with VirtualQuery, which asks
// the system for nothing but the map.
StackBounds stack_bounds_around(const void* mark) {
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(mark, &region, sizeof region) == 0 || region.State != MEM_COMMIT) return {};
  const auto low = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  std::uintptr_t high = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
  // The committed pages around the mark may be followed by more of the same reservation.
  for (;;) {
    MEMORY_BASIC_INFORMATION next{};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the map is walked by its addresses
    if (::VirtualQuery(reinterpret_cast<const void*>(high), &next, sizeof next) == 0) break;
    if (next.AllocationBase != region.AllocationBase || next.RegionSize == 0) break;
    high = reinterpret_cast<std::uintptr_t>(next.BaseAddress) + next.RegionSize;
  }
  return {low, high};
}

}  // namespace jd::platform
