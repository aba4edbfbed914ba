#include "platform/process/process_ending.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

namespace jd::platform {
namespace {

// The thread that began the ending; 0 while none has.
std::atomic<pid_t> g_owner{0};

// How long the event's thread leaves the main thread to end the process it began ending:
// long enough for a write that still goes on to finish, short enough that control-C ends
// the run within a second.
constexpr timespec kOwnersTime{0, 750L * 1000 * 1000};

}  // namespace

bool claim_process_ending() {
  const pid_t self = ::gettid();
  pid_t owner = 0;
  return g_owner.compare_exchange_strong(owner, self) || owner == self;
}

bool ending_process_here() {
  const pid_t owner = g_owner.load();
  return owner != 0 && owner == ::gettid();  // asked at every end of input: no call while none
}

bool on_main_thread() { return ::gettid() == ::getpid(); }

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
