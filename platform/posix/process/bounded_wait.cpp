#include "platform/process/bounded_wait.h"

#include <time.h>

namespace jd::platform {
namespace {

void sleep_for_step(std::chrono::nanoseconds step) {
  const timespec pause{static_cast<time_t>(step.count() / 1'000'000'000),
                       static_cast<long>(step.count() % 1'000'000'000)};
  ::nanosleep(&pause, nullptr);
}

}  // namespace

bool wait_until(bool (*done)(const void* state), const void* state,
                std::chrono::steady_clock::time_point deadline, std::chrono::nanoseconds step) {
  while (!done(state)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    sleep_for_step(step);
  }
  return true;
}

}  // namespace jd::platform
