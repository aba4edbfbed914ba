#include "platform/files/full_path.h"

#include <windows.h>

namespace jd::platform {

std::string full_path(const std::string& name) {
  char path[kFullPathCapacity];
  // The length without the NUL when the path fits; the size it would need, NUL included,
  // when it does not; 0 when the call fails.
  const DWORD length = ::GetFullPathNameA(name.c_str(), sizeof path, path, nullptr);
  if (length == 0 || length >= sizeof path) return name;
  return std::string(path, length);
}

}  // namespace jd::platform
