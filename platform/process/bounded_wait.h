// A wait for another thread that never takes a lock and never lasts longer than it may.
#pragma once

#include <chrono>

namespace jd::platform {

// Sleeps the calling thread for `step`. Safe in a signal handler.
void sleep_for_step(std::chrono::nanoseconds step);

// Looks at `done()` every `step` until it holds (true) or `deadline` has passed (false).
// Safe in a signal handler when `done` is: it only reads the clock and sleeps.
template <typename Done>
bool wait_until(Done done, std::chrono::steady_clock::time_point deadline,
                std::chrono::nanoseconds step) {
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    sleep_for_step(step);
  }
  return true;
}

}  // namespace jd::platform
