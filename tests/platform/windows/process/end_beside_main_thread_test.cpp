// Ending the process from a console event's thread: the C streams are flushed, one that the
// main thread holds locked is not waited for, and the parent sees the whole status.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/process/process_ending.h"

namespace jd::platform {
namespace {

constexpr std::uint32_t kStatus = 0xC000013Au;
constexpr UINT kMainThreadWentOn = 7;

// Output that stays in the error stream's buffer until something flushes it.
void leave_pending_output() {
  std::setvbuf(stderr, nullptr, _IOFBF, 1024);
  std::fputs("pending", stderr);
}

DWORD WINAPI end_process_here(void*) { end_process_beside_main_thread(kStatus); }

void end_from_another_thread() {
  HANDLE thread = CreateThread(nullptr, 0, end_process_here, nullptr, 0, nullptr);
  if (thread != nullptr) CloseHandle(thread);
}

TEST(EventEndDeathTest, TheStreamsAreFlushedAndTheWholeStatusReachesTheParent) {
  EXPECT_EXIT(
      {
        leave_pending_output();
        end_from_another_thread();
        Sleep(10000);
        ExitProcess(kMainThreadWentOn);
      },
      ::testing::ExitedWithCode(static_cast<int>(kStatus)), "^pending$");
}

TEST(EventEndDeathTest, AStreamThatTheMainThreadHoldsLockedIsNotWaitedFor) {
  EXPECT_EXIT(
      {
        leave_pending_output();
        _lock_file(stdout);  // as a write blocked for good would
        end_from_another_thread();
        Sleep(10000);
        ExitProcess(kMainThreadWentOn);
      },
      ::testing::ExitedWithCode(static_cast<int>(kStatus)), "^pending$");
}

}  // namespace
}  // namespace jd::platform
