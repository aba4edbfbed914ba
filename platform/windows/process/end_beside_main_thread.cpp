#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "platform/process/process_ending.h"
#include "platform/process/test_hooks.h"
#include "platform/terminal/terminal_modes.h"

namespace jd::platform {
namespace {

// How long the ending waits for the C streams to be flushed. The C library has no way to
// try a stream's lock, and a thread blocked for good in a write holds it.
constexpr DWORD kFlushWaitMs = 100;

DWORD WINAPI flush_stream(void* stream) {
  std::fflush(static_cast<FILE*>(stream));
  return 0;
}

// Each stream is flushed on a thread of its own, so that a stream that another thread holds
// locked is left as it is rather than waited for, and does not keep the other one back.
void flush_c_streams_without_waiting() {
  HANDLE flushers[2];
  DWORD started = 0;
  for (FILE* stream : {stdout, stderr}) {
    HANDLE flusher = ::CreateThread(nullptr, 64 * 1024, flush_stream, stream,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (flusher != nullptr) flushers[started++] = flusher;
  }
  if (started > 0) ::WaitForMultipleObjects(started, flushers, TRUE, kFlushWaitMs);
  for (DWORD i = 0; i < started; ++i) ::CloseHandle(flushers[i]);
}

}  // namespace

// TerminateProcess ends every thread at once with the whole status, and runs nothing of the
// libraries' ends: neither the exit functions nor the destructors of static objects, which
// ExitProcess would have the C library run (waiting for its locks) while the main thread
// may still be using those objects.
void end_process_beside_main_thread(std::uint32_t status) {
  if (!claim_process_ending(status)) {
    settle_second_ending();
    status = owners_status(status);  // the first ending decides
  }
  put_back_terminal_modes_for_ending();
  flush_c_streams_without_waiting();
  write_coverage_counts();
  ::TerminateProcess(::GetCurrentProcess(), status);
  ::ExitProcess(status);  // only when the system refused to end the process at once
}

}  // namespace jd::platform
