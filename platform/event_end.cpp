#include "platform/event_end.h"

#include <unistd.h>

#include <cstdio>

namespace jd::platform {

void end_process_beside_main_thread(std::uint32_t status) {
  std::fflush(nullptr);
  ::_exit(static_cast<int>(status & 0xFFu));
}

}  // namespace jd::platform
