// A step of a wait, as the system sleeps it.
#pragma once

#include <chrono>

namespace jd::platform {

// Sleeps the calling thread for `step`, rounded up to whole milliseconds.
void sleep_for_step(std::chrono::nanoseconds step);

}  // namespace jd::platform
