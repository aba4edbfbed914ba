/*
 * Wraps the system's read and write in loops that hide interruptions by signals and return
 * failures as values, so callers needn't consult errno.
 */
#include "platform/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace jd::platform {

IoResult read_from(Handle handle, void* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(handle, buffer, size);
    if (n >= 0) return {true, static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {false, 0, errno};
  }
}

IoResult write_all(Handle handle, const void* bytes, std::size_t size) {
  const char* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  // A size of 0 succeeds without a system call.
  while (done < size) {
    ssize_t n = ::write(handle, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Keeps the partial count: an error after 4 of 10 bytes returns 4.
      return {false, done, errno};
    }
    done += static_cast<std::size_t>(n);
  }
  return {true, done, 0};
}

}  // namespace jd::platform
