#include "platform/process/process_ending.h"

#include <windows.h>

#include <atomic>

namespace jd::platform {
namespace {

// The thread that began the ending; 0 while none has (the system gives no thread the id 0).
std::atomic<DWORD> g_owner{0};

// The thread that started the process runs the initialisers of static storage before main.
const DWORD g_main_thread = ::GetCurrentThreadId();

// How long the event's thread leaves the main thread to end the process it began ending:
// long enough for a write that still goes on to finish, short enough that control-C ends
// the run within a second.
constexpr DWORD kOwnersTimeMs = 750;

}  // namespace

bool claim_process_ending() {
  const DWORD self = ::GetCurrentThreadId();
  DWORD owner = 0;
  return g_owner.compare_exchange_strong(owner, self) || owner == self;
}

bool ending_process_here() {
  const DWORD owner = g_owner.load();
  return owner != 0 && owner == ::GetCurrentThreadId();
}

bool on_main_thread() { return ::GetCurrentThreadId() == g_main_thread; }

void settle_second_ending() {
  if (on_main_thread()) leave_ending_to_its_owner();
  ::Sleep(kOwnersTimeMs);
}

void leave_ending_to_its_owner() {
  for (;;) ::Sleep(INFINITE);
}

}  // namespace jd::platform
