#include <stdio.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/process/process.h"
#include "platform/process/process_ending.h"
#include "platform/process/test_hooks.h"
#include "platform/terminal/terminal_modes.h"

namespace jd::platform {
namespace {

// The streams the program can have written to. fflush(nullptr) would wait for a stream that
// another thread holds locked, and that thread may be blocked for good.
void flush_standard_streams_without_waiting() {
  for (FILE* stream : {stdout, stderr}) {
    if (::ftrylockfile(stream) != 0) continue;
    ::fflush_unlocked(stream);
    ::funlockfile(stream);
  }
}

}  // namespace

void end_process_beside_main_thread(std::uint32_t status) {
  if (!claim_process_ending(status)) {
    settle_second_ending();
    status = owners_status(status);  // the first ending decides
  }
  put_back_terminal_modes_for_ending();  // the main thread may be editing a line
  flush_standard_streams_without_waiting();
  write_coverage_counts();
  ::_exit(exit_code(status));
}

}  // namespace jd::platform
