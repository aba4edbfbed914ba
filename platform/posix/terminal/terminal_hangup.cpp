#include "platform/terminal/terminal_hangup.h"

#include <poll.h>

#include <cerrno>

#include "platform/files/file_type.h"

namespace jd::platform {
namespace {

bool hung_up(Handle handle) {
  struct pollfd watch = {handle, POLLIN, 0};
  return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP) != 0;
}

}  // namespace

bool read_may_be_aborted(Handle handle, const IoResult& result) {
  // Bytes received, or an error other than EIO, rule out an aborted read before the file type is
  // asked.
  if (result.ok ? result.count > 0 : result.error != EIO) return false;
  return file_type(handle) == FileType::Character;
}

bool read_ended_by_hangup(Handle handle, const IoResult& result) {
  if (!read_may_be_aborted(handle, result)) return false;
  return !result.ok || hung_up(handle);
}

// The kernel fails a read that waits when the terminal hangs up with EIO, and gives one that
// begins after it 0 bytes: both are the same failure, whether or not a hang-up event is awaited.
int aborted_read_code() { return EIO; }

}  // namespace jd::platform
