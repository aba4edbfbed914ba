#include "platform/process/bounded_wait.h"

namespace jd::platform {

bool wait_until(bool (*done)(const void* state), const void* state,
                std::chrono::steady_clock::time_point deadline, std::chrono::nanoseconds step) {
  while (!done(state)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    sleep_for_step(step);
  }
  return true;
}

}  // namespace jd::platform
