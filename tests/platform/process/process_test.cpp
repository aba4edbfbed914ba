// Ending the process: the status keeps its low 8 bits and the standard streams are flushed;
// from the main thread the standard library's exit work runs, from another thread it does
// not, so that nothing the main thread may still be using is destroyed under it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/process/process_ending.h"

namespace jd {
namespace {

void say_exit_work_ran() { std::fputs(" exit work ran", stderr); }

// Output that stays in the error stream's buffer until something flushes it.
void leave_pending_output() {
  std::atexit(say_exit_work_ran);
  std::setvbuf(stderr, nullptr, _IOFBF, 1024);
  std::fputs("pending", stderr);
}

TEST(EndProcessDeathTest, FromTheMainThreadRunsTheExitWork) {
  EXPECT_EXIT(
      {
        leave_pending_output();
        platform::end_process(0xC0000018u);
      },
      ::testing::ExitedWithCode(24), "^pending exit work ran$");
}

TEST(EndProcessDeathTest, FromAnotherThreadFlushesTheStreamsOnly) {
  EXPECT_EXIT(
      {
        leave_pending_output();
        std::thread([] { platform::end_process(0xC00000A9u); }).join();
      },
      ::testing::ExitedWithCode(169), "^pending$");
}

}  // namespace
}  // namespace jd
