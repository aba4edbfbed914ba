// Ending the process on Windows: the parent sees the whole 32-bit status (a condition ends
// with its system code, 0xC0000018), the standard library's exit work runs on the main
// thread's ending and not on the ending at once, and of two endings the first one decides.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/process/process_ending.h"

namespace jd::platform {
namespace {

void say_exit_work_ran() { std::fputs(" exit work ran", stderr); }

// Output that stays in the error stream's buffer until something flushes it.
void leave_pending_output() {
  std::atexit(say_exit_work_ran);
  std::setvbuf(stderr, nullptr, _IOFBF, 1024);
  std::fputs("pending", stderr);
}

// The exit code as the parent's GetExitCodeProcess gives it, in gtest's int.
::testing::ExitedWithCode exited_with(std::uint32_t status) {
  return ::testing::ExitedWithCode(static_cast<int>(status));
}

// Statuses whose bits beyond the low 8 must reach the parent (259 would read as a process
// that still runs, and is no status of the program's).
constexpr std::uint32_t kStatuses[] = {0, 3, 0xFF, 0x100, 0xC0000018u, 0xC00000A9u, 0xFFFFFFFEu};

TEST(EndProcessDeathTest, TheMainThreadsEndingRunsTheExitWorkWithTheWholeStatus) {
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

// The ending at once runs no exit handler. (The streams' pending bytes are the C library
// DLL's own: it may still write them as ExitProcess detaches it, which is the system's
// ending, and the run-time keeps nothing in them.)
TEST(EndProcessDeathTest, AtOnceRunsNoExitWorkAndKeepsTheWholeStatus) {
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

// A thread that owns the ending and ends the process a little later, with its own status.
void end_later_from_another_thread(std::uint32_t status) {
  std::thread([status] {
    if (!claim_process_ending(0)) _exit(90);
    Sleep(200);
    ExitProcess(status);
  }).detach();
  Sleep(50);  // the claim is made before the main thread's ending begins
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
        if (!claim_process_ending(0)) _exit(90);
        std::thread([] { end_process_at_once(0xC000013Au); }).detach();
        Sleep(INFINITE);  // the owner never ends the process: blocked for good
      },
      exited_with(0xC000013Au), "");
}

}  // namespace
}  // namespace jd::platform
