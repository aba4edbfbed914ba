#include "platform/event_end.h"

#include <unistd.h>

#include <cstdio>

#include "platform/terminal_modes.h"

namespace jd::platform {

void end_process_beside_main_thread(std::uint32_t status) {
  put_back_terminal_modes_for_ending();  // the main thread may be editing a line
  std::fflush(nullptr);
  ::_exit(static_cast<int>(status & 0xFFu));
}

}  // namespace jd::platform
