// The POSIX form of support/code_addresses.h: the unwinder's tables and /proc.
#include <unistd.h>
#include <unwind.h>

#include <climits>

#include "support/code_addresses.h"

namespace jd::test {

// The unwinder looks up the byte before the address it is given, as for a return address.
std::uintptr_t routine_start(std::uintptr_t address) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a code address, as the walk gives it
  return reinterpret_cast<std::uintptr_t>(
      _Unwind_FindEnclosingFunction(reinterpret_cast<void*>(address + 1)));
}

std::string program_path() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace jd::test
