#include "platform/process/process_ending.h"

#include <windows.h>

namespace jd::platform {
namespace {

// The thread that started the process runs the initialisers of static storage before main.
const DWORD g_main_thread = ::GetCurrentThreadId();

// How long the event's thread leaves the main thread to end the process it began ending:
// long enough for a write that still goes on to finish, short enough that control-C ends
// the run within a second.
constexpr DWORD kOwnersTimeMs = 750;

}  // namespace

std::uint32_t this_thread_number() { return static_cast<std::uint32_t>(::GetCurrentThreadId()); }

bool on_main_thread() { return ::GetCurrentThreadId() == g_main_thread; }

// The whole status: a condition's value as the system's code (0xC0000018), which the C library
// hands to ExitProcess bit for bit.
int exit_code(std::uint32_t status) { return static_cast<int>(status); }

void settle_second_ending() {
  if (on_main_thread()) leave_ending_to_its_owner();
  ::Sleep(kOwnersTimeMs);
}

void leave_ending_to_its_owner() {
  for (;;) ::Sleep(INFINITE);
}

}  // namespace jd::platform
