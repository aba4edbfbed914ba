// The bounds of the main thread's stack, read only when a fault asks for them, against
// what the system's thread library says of the same stack.
#include "platform/posix/process/stack_bounds.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>

namespace jd {
namespace {

constexpr std::uintptr_t kGap = std::uintptr_t{1024} * 1024;

struct Reach {
  std::uintptr_t low;
  std::uintptr_t high;
};

// The main thread's stack as the thread library describes it (it reads the same map).
Reach library_reach() {
  pthread_attr_t attributes;
  EXPECT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
  void* base = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(pthread_attr_getstack(&attributes, &base, &size), 0);
  pthread_attr_destroy(&attributes);
  auto low = reinterpret_cast<std::uintptr_t>(base);
  return {low, low + size};
}

void expect_bounds_as_the_library_says() {
  const char here = 0;
  const Reach reach = library_reach();
  const platform::StackBounds bounds = platform::stack_bounds_around(&here);
  ASSERT_NE(bounds.high, 0u);
  EXPECT_EQ(bounds.low, reach.low - kGap);
  // The top is that of the stack's mapping; the library's stops below the program's
  // arguments and environment, where nothing can fault.
  EXPECT_GE(bounds.high, reach.high);
  EXPECT_LT(bounds.high - reach.high, std::uintptr_t{1} << 20);
  EXPECT_GT(bounds.high, reinterpret_cast<std::uintptr_t>(&here));
}

TEST(StackBounds, TheMainThreadsStackReachesAsFarAsItsLimit) {
  // gtest runs the test on the process's main thread.
  expect_bounds_as_the_library_says();
}

TEST(StackBoundsDeathTest, AnUnlimitedStackReachesDownToTheMappingBelowIt) {
  EXPECT_EXIT(
      {
        struct rlimit limit {};
        getrlimit(RLIMIT_STACK, &limit);
        limit.rlim_cur = RLIM_INFINITY;
        if (setrlimit(RLIMIT_STACK, &limit) != 0) std::exit(0);  // not allowed to raise it
        expect_bounds_as_the_library_says();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StackBounds, AnAddressInNoMappingHasNoBounds) {
  EXPECT_EQ(platform::stack_bounds_around(nullptr).high, 0u);
}

}  // namespace
}  // namespace jd
