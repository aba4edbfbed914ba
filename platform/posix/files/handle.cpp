#include "platform/files/handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/files/standard_placeholder.h"

namespace jd::platform {
namespace {

constexpr int kStandardDescriptors = 3;

// The standard descriptors that were not open at start-up.
std::atomic<bool> g_not_open[kStandardDescriptors];

bool open_now(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

void reserve_standard_descriptors() {
  for (int fd = 0; fd < kStandardDescriptors; ++fd) {
    if (open_now(fd)) continue;
    g_not_open[fd].store(true);
    hold_standard_place(fd);
  }
}

Handle standard_handle(StandardStream stream) {
  Handle fd = static_cast<Handle>(stream);
  return g_not_open[fd].load(std::memory_order_relaxed) ? kNoHandle : fd;
}

}  // namespace jd::platform
