// A wait for another thread that never takes a lock and never lasts longer than it may.
#pragma once

#include <chrono>

namespace jd::platform {

// One step of a wait: sleeps the calling thread for `step` at least (Windows rounds it up to
// whole milliseconds). Safe in a signal handler.
void sleep_for_step(std::chrono::nanoseconds step);

// Looks at `done(state)` every `step` until it holds (true) or `deadline` has passed (false).
// Safe in a signal handler when `done` is: it only reads the clock and sleeps.
bool wait_until(bool (*done)(const void* state), const void* state,
                std::chrono::steady_clock::time_point deadline, std::chrono::nanoseconds step);

// The same, for a function object `done()`.
template <typename Done>
bool wait_until(const Done& done, std::chrono::steady_clock::time_point deadline,
                std::chrono::nanoseconds step) {
  const auto ask = [](const void* state) { return (*static_cast<const Done*>(state))(); };
  return wait_until(ask, &done, deadline, step);
}

}  // namespace jd::platform
