#include "platform/files/open_by_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/files/standard_placeholder.h"

namespace jd::platform {
namespace {

Handle open_retrying(const std::string& name, int flags) {
  for (;;) {
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

bool access_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Read and write, else read only when access is refused; `creating` adds O_CREAT to both.
OpenResult open_read_write(const std::string& name, int creating) {
  OpenResult r;
  r.handle = open_retrying(name, O_RDWR | creating | O_CLOEXEC);
  if (r.handle >= 0) return r;
  r.error = errno;
  if (!access_refused(r.error)) return r;
  r.handle = open_retrying(name, O_RDONLY | creating | O_CLOEXEC);
  if (r.handle >= 0) {
    r.read_only = true;
    r.error = 0;
  } else {
    r.error = errno;
  }
  return r;
}

bool names_a_pipe(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

}  // namespace

OpenResult open_by_name(const std::string& name, Direction direction) {
  OpenResult r;
  if (names_a_pipe(name)) {
    r.handle =
        open_retrying(name, (direction == Direction::Input ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    if (r.handle < 0) r.error = errno;
  } else {
    r = open_read_write(name, O_CREAT);
  }
  // What start-up put in place of a standard descriptor is nobody's file: the name opens as
  // it would have without it, and is not found.
  if (r.handle >= 0 && is_standard_placeholder(r.handle)) {
    ::close(r.handle);
    return {kNoHandle, false, ENOENT};
  }
  return r;
}

OpenResult open_device(const std::string& path) { return open_read_write(path, 0); }

bool close_handle(Handle handle, int* error) {
  // On Linux the descriptor is released even when close is interrupted.
  if (::close(handle) == 0 || errno == EINTR) return true;
  if (error) *error = errno;
  return false;
}

}  // namespace jd::platform
