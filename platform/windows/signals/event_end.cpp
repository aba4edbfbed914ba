#include "platform/signals/event_end.h"

#include <windows.h>

#include <cstdio>

#include "platform/process/coverage_counts.h"
#include "platform/process/process_ending.h"
#include "platform/terminal/terminal_modes.h"

namespace jd::platform {
namespace {

// How long the ending waits for the C streams to be flushed. The C library has no way to
// try a stream's lock, and a thread blocked for good in a write holds it.
constexpr DWORD kFlushWaitMs = 100;

DWORD WINAPI flush_c_streams(void*) {
  std::fflush(stdout);
  std::fflush(stderr);
  return 0;
}

// The flush runs on a thread of its own, so that a stream that another thread holds locked
// is left as it is rather than waited for.
void flush_c_streams_without_waiting() {
  HANDLE flusher = ::CreateThread(nullptr, 64 * 1024, flush_c_streams, nullptr,
                                  STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (flusher == nullptr) return;
  ::WaitForSingleObject(flusher, kFlushWaitMs);
  ::CloseHandle(flusher);
}

}  // namespace

// TerminateProcess ends every thread at once with the whole status, and runs nothing of the
// libraries' ends: neither the exit functions nor the destructors of static objects, which
// ExitProcess would have the C library run (waiting for its locks) while the main thread
// may still be using those objects.
void end_process_beside_main_thread(std::uint32_t status) {
  if (!claim_process_ending()) settle_second_ending();
  put_back_terminal_modes_for_ending();
  flush_c_streams_without_waiting();
  write_coverage_counts();
  ::TerminateProcess(::GetCurrentProcess(), status);
  ::ExitProcess(status);  // only when the system refused to end the process at once
}

}  // namespace jd::platform
