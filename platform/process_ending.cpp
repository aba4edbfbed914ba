#include "platform/process_ending.h"

#include <unistd.h>

#include <atomic>

namespace jd::platform {
namespace {

// The thread that began the ending; 0 while none has.
std::atomic<pid_t> g_owner{0};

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

void leave_ending_to_its_owner() {
  for (;;) ::pause();
}

}  // namespace jd::platform
