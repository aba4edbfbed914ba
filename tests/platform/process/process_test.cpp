// Ending the process: the parent sees the status as the system keeps it (its low 8 bits on
// POSIX, the whole 32 bits on Windows, where a condition ends with its system code 0xC0000018);
// the standard library's exit work runs on the main thread's ending and not on the ending at
// once nor on another thread's, so that nothing the main thread may still be using is destroyed
// under it; and of two endings the first one decides.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/process/process_ending.h"
#include "support/test_handles.h"

namespace jd::platform {
namespace {

void say_exit_work_ran() { std::fputs(" exit work ran", stderr); }

// Output that stays in the error stream's buffer until something flushes it.
void leave_pending_output() {
  std::atexit(say_exit_work_ran);
  std::setvbuf(stderr, nullptr, _IOFBF, 1024);
  std::fputs("pending", stderr);
}

::testing::ExitedWithCode exited_with(std::uint32_t status) {
  return ::testing::ExitedWithCode(test::exit_status_seen(status));
}

// Statuses whose bits beyond the low 8 reach a Windows parent (259 would read as a process
// that still runs, and is no status of the program's).
constexpr std::uint32_t kStatuses[] = {0, 3, 0xFF, 0x100, 0xC0000018u, 0xC00000A9u, 0xFFFFFFFEu};

TEST(EndProcessDeathTest, TheMainThreadsEndingRunsTheExitWork) {
  for (std::uint32_t status : kStatuses) {
    EXPECT_EXIT(
        {
          leave_pending_output();
          end_process(status);
        },
        exited_with(status), "^pending exit work ran$")
        << std::hex << status;
  }
}

TEST(EndProcessDeathTest, FromAnotherThreadFlushesTheStreamsOnly) {
  EXPECT_EXIT(
      {
        leave_pending_output();
        std::thread([] { end_process(0xC00000A9u); }).join();
      },
      exited_with(0xC00000A9u), "^pending$");
}

// The ending at once runs no exit handler. (On Windows the streams' pending bytes are the C
// library DLL's own: it may still write them as ExitProcess detaches it, which is the system's
// ending, and the run-time keeps nothing in them.)
TEST(EndProcessDeathTest, AtOnceRunsNoExitWork) {
  for (std::uint32_t status : {3u, 0xC0000018u}) {
    EXPECT_EXIT(
        {
          std::atexit(say_exit_work_ran);
          end_process_at_once(status);
        },
        exited_with(status), "^$")
        << std::hex << status;
  }
}

// A thread that owns the ending and ends the process a little later, with its own status;
// it has claimed the ending when this returns.
void end_later_from_another_thread(std::uint32_t status) {
  static std::atomic<bool> claimed{false};
  std::thread([status] {
    if (!claim_process_ending(0)) std::_Exit(90);
    claimed.store(true);
    // The owner's own work, while the main thread's ending waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::_Exit(static_cast<int>(status));
  }).detach();
  while (!claimed.load()) std::this_thread::yield();
}

TEST(EndProcessDeathTest, TheMainThreadLeavesAnEndingBegunElsewhereToItsOwner) {
  EXPECT_EXIT(
      {
        end_later_from_another_thread(9);
        end_process(0xC0000018u);
      },
      exited_with(9), "");
  EXPECT_EXIT(
      {
        end_later_from_another_thread(9);
        end_process_at_once(3);
      },
      exited_with(9), "");
}

TEST(EndProcessDeathTest, AnEventsEndingAtOnceEndsARunWhoseMainThreadDoesNot) {
  EXPECT_EXIT(
      {
        if (!claim_process_ending(0)) std::_Exit(90);
        std::thread([] { end_process_at_once(0xC000013Au); }).detach();
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // blocked for good
      },
      exited_with(0xC000013Au), "");
}

}  // namespace
}  // namespace jd::platform
