#include "runtime/start_up.h"

#include "dialogue/jdconvert.h"
#include "platform/process.h"
#include "runtime/close_all_units.h"

namespace jd {

void start_program() {
  platform::ignore_broken_pipe_signal();
  JDCONVERT();
  close_all_units();
  platform::end_process(0);
}

}  // namespace jd
