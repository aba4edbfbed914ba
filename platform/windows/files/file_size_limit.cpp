#include "platform/files/file_size_limit.h"

#include <windows.h>

#include <cstdint>

namespace jd::platform {

// The system keeps no limit of the process's on the size of its files.
std::size_t room_below_file_size_limit(Handle) { return SIZE_MAX; }

IoResult refused_at_file_size_limit(std::size_t done) {
  return {false, done, static_cast<int>(ERROR_FILE_TOO_LARGE)};
}

}  // namespace jd::platform
