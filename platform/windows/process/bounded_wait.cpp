#include "platform/process/bounded_wait.h"

#include <windows.h>

#include <cstdint>

namespace jd::platform {

void sleep_for_step(std::chrono::nanoseconds step) {
  // Sleep counts whole milliseconds: a step shorter than one still waits, rather than only
  // giving up the time slice, so that a wait's steps never turn into a busy loop.
  constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
  constexpr std::int64_t kLongestSleep = INFINITE - 1;  // INFINITE would never wake up
  const std::int64_t nanoseconds = step.count() > 0 ? step.count() : 0;
  std::int64_t milliseconds = nanoseconds / kNanosecondsPerMillisecond +
                              (nanoseconds % kNanosecondsPerMillisecond != 0 ? 1 : 0);
  if (milliseconds > kLongestSleep) milliseconds = kLongestSleep;
  ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace jd::platform
