#include "platform/process/process_ending.h"

#include <time.h>
#include <unistd.h>

namespace jd::platform {
namespace {

// How long the event's thread leaves the main thread to end the process it began ending:
// long enough for a write that still goes on to finish, short enough that control-C ends
// the run within a second.
constexpr timespec kOwnersTime{0, 750L * 1000 * 1000};

}  // namespace

std::uint32_t this_thread_number() { return static_cast<std::uint32_t>(::gettid()); }

bool on_main_thread() { return ::gettid() == ::getpid(); }

int exit_code(std::uint32_t status) { return static_cast<int>(status & 0xFFu); }

void settle_second_ending() {
  if (on_main_thread()) leave_ending_to_its_owner();
  timespec left = kOwnersTime;
  while (::nanosleep(&left, &left) != 0) {
  }
}

void leave_ending_to_its_owner() {
  for (;;) ::pause();
}

}  // namespace jd::platform
