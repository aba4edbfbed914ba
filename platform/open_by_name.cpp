/*
 * Opens a name read-write and falls back to read-only only when the first error is a refusal of
 * access; other errors are reported at once.
 */
#include "platform/open_by_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace jd::platform {
namespace {

// A signal can interrupt an open that waits, so EINTR starts it again. The process's umask still
// reduces mode 0666.
Handle open_retrying(const std::string& name, int flags) {
  for (;;) {
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

bool access_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

OpenResult open_by_name(const std::string& name) {
  OpenResult r;
  r.handle = open_retrying(name, O_RDWR | O_CREAT | O_CLOEXEC);
  if (r.handle >= 0) return r;
  r.error = errno;
  if (!access_refused(r.error)) return r;
  r.handle = open_retrying(name, O_RDONLY | O_CREAT | O_CLOEXEC);
  if (r.handle >= 0) {
    r.read_only = true;
    // Drops the first attempt's refusal, so a successful result carries no error.
    r.error = 0;
  } else {
    r.error = errno;
  }
  return r;
}

bool close_handle(Handle handle, int* error) {
  // On Linux the descriptor is released even when close is interrupted.
  if (::close(handle) == 0 || errno == EINTR) return true;
  if (error) *error = errno;
  return false;
}

}  // namespace jd::platform
