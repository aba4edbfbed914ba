#include "platform/process/process_ending.h"

#include <atomic>

namespace jd::platform {
namespace {

// The thread that began the ending, in the high 32 bits, and the status it means to end the
// process with, in the low ones; 0 while no thread has (the system gives no thread the
// number 0).
std::atomic<std::uint64_t> g_ending{0};

}  // namespace

bool claim_process_ending(std::uint32_t status) {
  const std::uint64_t self = this_thread_number();
  const std::uint64_t mine = self << 32 | status;
  std::uint64_t ending = 0;
  while (!g_ending.compare_exchange_weak(ending, mine)) {
    if (ending >> 32 != self) return false;
  }
  return true;
}

std::uint32_t owners_status(std::uint32_t status) {
  const std::uint64_t ending = g_ending.load();
  return ending == 0 ? status : static_cast<std::uint32_t>(ending);
}

std::uint32_t ending_thread() { return static_cast<std::uint32_t>(g_ending.load() >> 32); }

bool ending_process_here() {
  // Asked at every end of input: no system call while no thread owns the ending.
  const std::uint64_t owner = g_ending.load() >> 32;
  return owner != 0 && owner == this_thread_number();
}

}  // namespace jd::platform
