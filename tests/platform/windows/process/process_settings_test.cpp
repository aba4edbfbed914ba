// The process-wide settings of the run-time on Windows: the error mode that keeps crash
// dialogs away, the bounded wait's steps, and the bounds of a thread's stack (the bounded wait
// itself: tests/platform/process/bounded_wait_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/process/bounded_wait.h"
#include "platform/process/core_limit.h"
#include "platform/windows/process/stack_bounds.h"

namespace jd::platform {
namespace {

constexpr UINT kNoDialogs = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;

TEST(ForbidCoreFilesDeathTest, SetsTheErrorModeWithoutDialogs) {
  EXPECT_EXIT(
      {
        SetErrorMode(0);
        const bool done = forbid_core_files();
        _exit(done && (GetErrorMode() & kNoDialogs) == kNoDialogs ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SleepForStep, SleepsAtLeastTheStep) {
  using std::chrono::microseconds;
  for (std::chrono::nanoseconds step :
       {std::chrono::nanoseconds{1}, std::chrono::nanoseconds{microseconds{1500}},
        std::chrono::nanoseconds{std::chrono::milliseconds{20}}}) {
    const auto start = std::chrono::steady_clock::now();
    sleep_for_step(step);
    EXPECT_GE(std::chrono::steady_clock::now() - start, step) << step.count() << " ns";
  }
}

// The bounds of the calling thread's stack as the system itself gives them.
struct Limits {
  bool known = false;
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
};

Limits system_limits() {
  using Routine = VOID(WINAPI*)(PULONG_PTR, PULONG_PTR);
  auto ask = reinterpret_cast<Routine>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetCurrentThreadStackLimits")));
  Limits limits;
  if (ask == nullptr) return limits;
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  ask(&low, &high);
  return {true, low, high};
}

struct Compared {
  Limits system;
  StackBounds bounds;
  std::uintptr_t mark = 0;
};

Compared compare_here() {
  const volatile char here = 0;
  Compared c;
  c.system = system_limits();
  c.bounds = stack_bounds_around(const_cast<const char*>(&here));
  c.mark = reinterpret_cast<std::uintptr_t>(&here);
  return c;
}

TEST(StackBounds, AreTheReservationOfTheThreadsStack) {
  Compared on_main = compare_here();
  Compared on_other;
  // A thread of its own, with a stack reserved apart from the main thread's.
  HANDLE thread = CreateThread(
      nullptr, 256 * 1024,
      [](void* out) WINAPI -> DWORD {
        *static_cast<Compared*>(out) = compare_here();
        return 0;
      },
      &on_other, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (!on_main.system.known) GTEST_SKIP() << "the system does not tell a thread's stack limits";
  for (const Compared* c : {&on_main, &on_other}) {
    EXPECT_EQ(c->bounds.low, c->system.low);
    EXPECT_EQ(c->bounds.high, c->system.high);
    EXPECT_LT(c->bounds.low, c->mark);
    EXPECT_GT(c->bounds.high, c->mark);
  }
}

TEST(StackBounds, AnAddressInNoMappingHasNoBounds) {
  EXPECT_EQ(stack_bounds_around(nullptr).high, 0u);
}

}  // namespace
}  // namespace jd::platform
