#include "platform/files/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/open_by_name.h"

namespace jd::platform {

namespace {

Handle open_appending(const char* name, int flags, int* error) {
  for (;;) {
    int fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (error) *error = errno;
    return kNoHandle;
  }
}

// Writes at the end of `name`, created when missing; not passed on to programs started.
Handle open_for_append(const char* name, int* error) { return open_appending(name, 0, error); }

}  // namespace

Handle open_log_for_append(const char* name, int* error) {
  // With O_NONBLOCK, opening a FIFO that has no reader fails instead of waiting for one. The flag
  // is then cleared so that later writes block as usual.
  Handle log = open_appending(name, O_NONBLOCK, error);
  if (log != kNoHandle) ::fcntl(log, F_SETFL, ::fcntl(log, F_GETFL) & ~O_NONBLOCK);
  return log;
}

Handle redirect_standard_error_for_append(const char* name, int* error) {
  Handle file = open_for_append(name, error);
  if (file == kNoHandle) return kNoHandle;
  if (file == 2) {
    // The standard error descriptor was not open, so the file took its place.
    ::fcntl(file, F_SETFD, 0);
    return 2;
  }
  int status;
  do status = ::dup2(file, 2);
  while (status < 0 && errno == EINTR);
  int dup_error = errno;
  close_handle(file, nullptr);
  if (status < 0) {
    if (error) *error = dup_error;
    return kNoHandle;
  }
  return 2;
}

}  // namespace jd::platform
