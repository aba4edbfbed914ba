// The bounded wait: it ends as soon as what it waits for holds, and at its deadline when that
// never comes.
#include "platform/process/bounded_wait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace jd::platform {
namespace {

TEST(WaitUntil, GivesUpAtTheDeadline) {
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(30);
  EXPECT_FALSE(wait_until([] { return false; }, deadline, std::chrono::microseconds(100)));
  EXPECT_GE(std::chrono::steady_clock::now(), deadline);
  EXPECT_TRUE(wait_until([] { return true; }, deadline, std::chrono::milliseconds(1)));
}

TEST(WaitUntil, EndsAsSoonAsItsConditionHolds) {
  int looks = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  EXPECT_TRUE(
      wait_until([&looks] { return ++looks == 3; }, deadline, std::chrono::milliseconds(1)));
  EXPECT_EQ(looks, 3);
  EXPECT_LT(std::chrono::steady_clock::now(), deadline);
}

}  // namespace
}  // namespace jd::platform
