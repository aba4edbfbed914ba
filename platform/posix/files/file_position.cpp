#include "platform/files/file_position.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#ifdef JDCONVERT_FUZZ_INPUT
#include "platform/files/file_io.h"
#include "platform/process/test_hooks.h"
#endif

namespace jd::platform {

bool move_position_back(Handle handle, std::size_t n, int* error) {
  // A larger count would not survive the conversion to off_t and the negation below.
  if (n > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) {
    if (error) *error = EINVAL;
    return false;
  }
#ifdef JDCONVERT_FUZZ_INPUT
  if (FuzzInput* input = fuzz_input_of(handle)) {
    // Uses the codes lseek gives: at position 10, going back 12 is EINVAL and leaves the position
    // at 10.
    const int refusal = input->is_pipe ? ESPIPE : n > input->position ? EINVAL : 0;
    if (refusal == 0) input->position -= n;
    if (refusal != 0 && error) *error = refusal;
    return refusal == 0;
  }
#endif
  if (::lseek(handle, -static_cast<off_t>(n), SEEK_CUR) >= 0) return true;
  if (error) *error = errno;
  return false;
}

bool cut_file_here(Handle handle, int* error) {
  // A descriptor that appends (>>) writes at the end of the file whatever its position says
  // before its first write: the file already ends where this run's records go.
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND) != 0) return true;
  off_t here = ::lseek(handle, 0, SEEK_CUR);
  if (here >= 0) {
    for (;;) {
      if (::ftruncate(handle, here) == 0) return true;
      if (errno != EINTR) break;
    }
  }
  if (error) *error = errno;
  return false;
}

}  // namespace jd::platform
