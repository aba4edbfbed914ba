#include "platform/files/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>
#ifdef JDCONVERT_FUZZ_INPUT
#include <cstdint>
#include <cstring>
#endif

#include "platform/process/test_hooks.h"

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

static_assert(kWholeWriteLimit <= PIPE_BUF, "a pipe takes a piece whole");

namespace {

bool is_regular_file(const struct stat& st) { return S_ISREG(st.st_mode); }

// The files an ending gave up on, by their identity: a second stream on the same pipe (the
// error stream joined to the output, a log naming /dev/stdout) takes nothing more either.
struct GivenUp {
  dev_t device;
  ino_t inode;
};
GivenUp g_given_up[4];
std::size_t g_given_up_count = 0;  // only the thread of an ending writes within a patience

bool given_up_on(const struct stat& st) {
  for (std::size_t i = 0; i < g_given_up_count; ++i)
    if (g_given_up[i].device == st.st_dev && g_given_up[i].inode == st.st_ino) return true;
  return false;
}

void give_up_on(const struct stat& st) {
  if (g_given_up_count < std::size(g_given_up) && !given_up_on(st))
    g_given_up[g_given_up_count++] = {st.st_dev, st.st_ino};
}

// Where the ending writes without waiting: a description of the same pipe, FIFO or terminal of
// its own, opened without waiting (the handle's own description may be shared with the main
// thread and other processes, whose mode must not change); a socket through the handle, each
// send without waiting. When neither can be had, through the handle after a poll for room.
class WriteRoute {
 public:
  WriteRoute(Handle handle, const struct stat& st) : handle_(handle) {
    if (S_ISSOCK(st.st_mode)) {
      socket_ = true;
      return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", handle);
    own_ = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  ~WriteRoute() {
    if (own_ >= 0) ::close(own_);
  }
  WriteRoute(const WriteRoute&) = delete;
  WriteRoute& operator=(const WriteRoute&) = delete;

  Handle polled() const { return own_ >= 0 ? own_ : handle_; }
  ssize_t write(const char* bytes, std::size_t size) const {
    if (socket_) return ::send(handle_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    return ::write(polled(), bytes, size);
  }

 private:
  Handle handle_;
  Handle own_ = -1;
  bool socket_ = false;
};

// Waits for room until the patience has run out since `progress`; false when it has.
bool wait_for_room(Handle handle, std::chrono::steady_clock::time_point progress, int patience_ms) {
  using namespace std::chrono;
  for (;;) {
    const auto left = progress + milliseconds(patience_ms) - steady_clock::now();
    if (left <= nanoseconds::zero()) return false;
    const auto ns = duration_cast<nanoseconds>(left).count();
    const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd ready{handle, POLLOUT, 0};
    const int polled = ::ppoll(&ready, 1, &wait, nullptr);
    if (polled > 0) return true;
    if (polled == 0) return false;
    if (errno != EINTR) return true;  // the write says what is wrong
  }
}

// A device that polls writable with less room than a piece refuses it without waiting: the
// next try comes a moment later, not at once.
void pause_before_trying_again() {
  const timespec moment{0, 1000000};
  ::nanosleep(&moment, nullptr);
}

}  // namespace

bool takes_writes_in_part(Handle handle) {
  struct stat st {};
  return ::fstat(handle, &st) != 0 || !is_regular_file(st);
}

IoResult write_lines_within(Handle handle, const void* bytes, std::size_t size, int patience_ms) {
  struct stat st {};
  if (size == 0 || (::fstat(handle, &st) == 0 && is_regular_file(st)))
    return write_all(handle, bytes, size);
  if (given_up_on(st)) return {false, 0, ETIMEDOUT, true};
  const WriteRoute route(handle, st);
  const char* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  auto progress = std::chrono::steady_clock::now();
  while (done < size) {
    // A piece's end: what a terminal takes in part of it is finished before the next.
    const std::size_t piece = first_piece_length(p + done, size - done);
    for (std::size_t written = 0; written < piece;) {
      if (!wait_for_room(route.polled(), progress, patience_ms)) {
        give_up_on(st);
        return {false, done + written, ETIMEDOUT, true};
      }
      const ssize_t n = route.write(p + done + written, piece - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        progress = std::chrono::steady_clock::now();
      } else if (n < 0 && errno == EAGAIN) {
        pause_before_trying_again();
      } else if (n < 0 && errno != EINTR) {
        return {false, done + written, errno};
      }
    }
    done += piece;
  }
  return {true, done, 0};
}

}  // namespace jd::platform
