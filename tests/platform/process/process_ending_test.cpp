// Who owns the ending of the process: the first thread to claim it, whichever it is; a
// second ending waits on the main thread for ever and on another thread a bounded time.
// Each case runs in a process of its own (a death test), since a claim lasts for good.
#include "platform/process/process_ending.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace jd::platform {
namespace {

TEST(ProcessEnding, TheMainThreadIsTheOneThatStartedTheProcess) {
  EXPECT_TRUE(on_main_thread());  // gtest runs its tests on the main thread
  bool elsewhere = true;
  std::thread([&elsewhere] { elsewhere = on_main_thread(); }).join();
  EXPECT_FALSE(elsewhere);
}

TEST(ProcessEnding, EveryThreadHasANumberOfItsOwn) {
  const std::uint32_t here = this_thread_number();
  std::uint32_t elsewhere = 0;
  std::thread([&elsewhere] { elsewhere = this_thread_number(); }).join();
  EXPECT_NE(here, 0u);
  EXPECT_NE(elsewhere, 0u);
  EXPECT_NE(here, elsewhere);
}

// Two threads claim the ending at the same moment. The exit code tells the parent what
// happened: 0 when one won, only that one owns it with its status, and the record names it.
int race_two_claims() {
  std::atomic<bool> go{false};
  std::atomic<int> ready{0};
  bool won[2] = {};
  bool owns[2] = {};
  bool claims_again[2] = {};
  std::uint32_t number[2] = {};
  auto contender = [&](int i) {
    number[i] = this_thread_number();
    ready.fetch_add(1);
    while (!go.load()) {
    }
    won[i] = claim_process_ending(10 + i);
    owns[i] = ending_process_here();
    claims_again[i] = claim_process_ending(10 + i);
  };
  if (owners_status(5) != 5) return 4;  // nobody owns it yet
  if (ending_thread() != 0) return 6;   // nor has begun an ending
  std::thread a(contender, 0);
  std::thread b(contender, 1);
  while (ready.load() < 2) {
  }
  go.store(true);
  a.join();
  b.join();
  if (won[0] == won[1]) return 1;  // both won, or neither
  for (int i = 0; i < 2; ++i)
    if (owns[i] != won[i] || claims_again[i] != won[i]) return 2;
  if (ending_process_here() || claim_process_ending(0)) return 3;  // the main thread lost too
  if (owners_status(5) != (won[0] ? 10u : 11u)) return 5;          // the winner's status decides
  if (ending_thread() != number[won[0] ? 0 : 1]) return 7;         // the record names the winner
  return 0;
}

TEST(ProcessEndingDeathTest, OfTwoThreadsClaimingAtOnceOneOwnsTheEnding) {
  for (int round = 0; round < 8; ++round)
    EXPECT_EXIT(std::_Exit(race_two_claims()), ::testing::ExitedWithCode(0), "")
        << "round " << round;
}

TEST(ProcessEndingDeathTest, AnotherThreadsSecondEndingWaitsABoundedTime) {
  EXPECT_EXIT(
      {
        if (!claim_process_ending(0)) std::_Exit(90);
        std::chrono::steady_clock::duration waited{};
        std::thread([&waited] {
          const auto start = std::chrono::steady_clock::now();
          settle_second_ending();
          waited = std::chrono::steady_clock::now() - start;
        }).join();
        // Long enough for the owner's write to finish, short enough for control-C.
        std::_Exit(
            waited >= std::chrono::milliseconds(700) && waited < std::chrono::seconds(2) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ProcessEndingDeathTest, TheMainThreadsSecondEndingWaitsForTheOwner) {
  EXPECT_EXIT(
      {
        std::atomic<bool> claimed{false};
        std::thread([&claimed] {
          claimed.store(claim_process_ending(0));
          // The owner's own work, while the main thread settles.
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          std::_Exit(7);  // the owner's status
        }).detach();
        while (!claimed.load()) std::this_thread::yield();
        settle_second_ending();
        std::_Exit(1);  // returned: the main thread did not wait
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace jd::platform
