#include "platform/files/file_size_limit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace jd::platform {
namespace {

bool started_without_limit() {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY;
}

// Where the next write lands: the end of the file for a handle that appends.
bool write_position(Handle handle, const struct stat& file, std::uintmax_t* position) {
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0) return false;
  if ((flags & O_APPEND) != 0) {
    *position = static_cast<std::uintmax_t>(file.st_size);
    return true;
  }
  const off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0) return false;
  *position = static_cast<std::uintmax_t>(at);
  return true;
}

}  // namespace

std::size_t room_below_file_size_limit(Handle handle) {
  // Asked at every write of a regular file; a run without a limit pays nothing more for it.
  static const bool kUnlimited = started_without_limit();
  if (kUnlimited) return SIZE_MAX;
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  struct stat file {};
  std::uintmax_t position = 0;
  if (::fstat(handle, &file) != 0 || !S_ISREG(file.st_mode) ||
      !write_position(handle, file, &position))
    return SIZE_MAX;
  const std::uintmax_t most = limit.rlim_cur;
  if (position >= most) return 0;
  const std::uintmax_t room = most - position;
  return room < SIZE_MAX ? static_cast<std::size_t>(room) : SIZE_MAX;
}

IoResult refused_at_file_size_limit(std::size_t done) { return {false, done, EFBIG}; }

}  // namespace jd::platform
