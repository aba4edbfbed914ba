/*
 * Sleeps once for a step split into seconds and nanoseconds; a signal may end it early, as the
 * rest is not slept.
 */
#include "platform/process/bounded_wait.h"

#include <time.h>

namespace jd::platform {

void sleep_for_step(std::chrono::nanoseconds step) {
  const timespec pause{static_cast<time_t>(step.count() / 1'000'000'000),
                       static_cast<long>(step.count() % 1'000'000'000)};
  ::nanosleep(&pause, nullptr);
}

}  // namespace jd::platform
