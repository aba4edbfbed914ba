// A wait for another thread that never takes a lock and never lasts longer than it may.
#pragma once

#include <time.h>

#include <chrono>

namespace jd::platform {

// Looks at `done()` every `step` until it holds (true) or `deadline` has passed (false).
// Safe in a signal handler when `done` is: it only reads the clock and sleeps.
template <typename Done>
bool wait_until(Done done, std::chrono::steady_clock::time_point deadline,
                std::chrono::nanoseconds step) {
  const timespec pause{static_cast<time_t>(step.count() / 1'000'000'000),
                       static_cast<long>(step.count() % 1'000'000'000)};
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::nanosleep(&pause, nullptr);
  }
  return true;
}

}  // namespace jd::platform
