/*
 * Reads and writes descriptors, turning system results into an IoResult with the byte count and
 * error code. A read returns after one successful call, while the writers loop until everything is
 * written or an error stops them. When JDCONVERT_FUZZ_INPUT is defined, one handle can be read
 * from memory and chosen handles can have their output dropped by write_all.
 */
#include "platform/files/file_io.h"

#include <limits.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#ifdef JDCONVERT_FUZZ_INPUT
#include <cstdint>
#include <cstring>
#endif

namespace jd::platform {

#ifdef JDCONVERT_FUZZ_INPUT
namespace {
FuzzInput* g_fuzz_input = nullptr;
std::uint64_t g_discarded_handles = 0;  // bit h: writes to handle h are discarded

bool discards_output(Handle handle) {
  return handle >= 0 && handle < 64 && ((g_discarded_handles >> handle) & 1U) != 0;
}
}  // namespace

// Handles outside 0 to 63 have no bit in the mask and are ignored; shifting by 64 or more would be
// undefined.
void discard_fuzz_output(Handle handle) {
  if (handle >= 0 && handle < 64) g_discarded_handles |= std::uint64_t{1} << handle;
}

void place_fuzz_input(FuzzInput* input) { g_fuzz_input = input; }

FuzzInput* fuzz_input_of(Handle handle) {
  return g_fuzz_input != nullptr && g_fuzz_input->handle == handle ? g_fuzz_input : nullptr;
}
#endif

IoResult read_from(Handle handle, void* buffer, std::size_t size) {
#ifdef JDCONVERT_FUZZ_INPUT
  if (FuzzInput* input = fuzz_input_of(handle)) {
    // Position must not exceed size, or this unsigned subtraction wraps. At the end the count is
    // 0, which reads as end of input.
    const std::size_t count = std::min(size, input->size - input->position);
    if (count == 1)  // a pipe is read a byte at a time: no call for each
      *static_cast<char*>(buffer) = input->bytes[input->position];
    else
      std::memcpy(buffer, input->bytes + input->position, count);
    input->position += count;
    return {true, count, 0};
  }
#endif
  for (;;) {
    ssize_t n = ::read(handle, buffer, size);
    // A short count is passed on as it is, and zero means end of input; callers wanting more must
    // read again.
    if (n >= 0) return {true, static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {false, 0, errno};
  }
}

IoResult write_all(Handle handle, const void* bytes, std::size_t size) {
#ifdef JDCONVERT_FUZZ_INPUT
  if (discards_output(handle)) return {true, size, 0};
#endif
  const char* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(handle, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // `done` tells the caller how much had already gone out before the error.
      return {false, done, errno};
    }
    done += static_cast<std::size_t>(n);
  }
  return {true, done, 0};
}

// Waits for room before each piece, so a reader that has stopped cannot hold the caller forever.
// The patience applies to each wait, not to the whole write, and an interrupted wait starts again
// with the full time.
IoResult write_all_unless_stuck(Handle handle, const void* bytes, std::size_t size,
                                int patience_ms) {
  const char* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    pollfd ready{handle, POLLOUT, 0};
    // 1500 ms becomes 1 s and 500000000 ns.
    const timespec patience{patience_ms / 1000, (patience_ms % 1000) * 1000000L};
    int polled = ::ppoll(&ready, 1, &patience, nullptr);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return {false, done, ETIMEDOUT, true};
    // A pipe reported ready has room for PIPE_BUF bytes, so a larger write could block despite the
    // poll. Other poll failures also come here, where the write reports its own error.
    ssize_t n = ::write(handle, p + done, std::min<std::size_t>(size - done, PIPE_BUF));
    if (n < 0) {
      if (errno == EINTR) continue;
      return {false, done, errno};
    }
    done += static_cast<std::size_t>(n);
  }
  return {true, done, 0};
}

}  // namespace jd::platform
