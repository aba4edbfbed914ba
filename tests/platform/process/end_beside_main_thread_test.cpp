// Ending the process from a console event's thread: the C streams are flushed, one that the
// main thread holds locked is not waited for, and the parent sees the status as the system
// keeps it (the whole 32 bits on Windows).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/process/process_ending.h"
#include "support/test_handles.h"

namespace jd::platform {
namespace {

constexpr std::uint32_t kStatus = 0xC000013Au;
constexpr int kMainThreadWentOn = 7;

// Output that stays in the error stream's buffer until something flushes it.
void leave_pending_output() {
  std::setvbuf(stderr, nullptr, _IOFBF, 1024);
  std::fputs("pending", stderr);
}

// The main thread goes on as if nothing happened until the event's thread ends the process,
// and gives up after ten seconds.
[[noreturn]] void end_from_another_thread() {
  std::thread([] { end_process_beside_main_thread(kStatus); }).detach();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  std::_Exit(kMainThreadWentOn);
}

TEST(EventEndDeathTest, TheStreamsAreFlushedAndTheStatusReachesTheParent) {
  EXPECT_EXIT(
      {
        leave_pending_output();
        end_from_another_thread();
      },
      ::testing::ExitedWithCode(test::exit_status_seen(kStatus)), "^pending$");
}

TEST(EventEndDeathTest, AStreamThatTheMainThreadHoldsLockedIsNotWaitedFor) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer's own _exit flushes the standard output, and waits for its lock";
#endif
  EXPECT_EXIT(
      {
        leave_pending_output();
        test::hold_stream_locked(stdout);  // as a write blocked for good would
        end_from_another_thread();
      },
      ::testing::ExitedWithCode(test::exit_status_seen(kStatus)), "^pending$");
}

}  // namespace
}  // namespace jd::platform
