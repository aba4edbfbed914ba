#include "runtime/start_up.h"

#include "platform/files/handle.h"
#include "platform/process/process.h"
#include "platform/process/process_ending.h"
#include "platform/processor/floating_point.h"
#include "platform/signals/program_signals.h"
#include "runtime/close_all_units.h"
#include "runtime/division_check.h"
#include "runtime/program_exception.h"
#include "runtime/run_time_initialisation.h"

namespace jd {
namespace {

// The guarded function takes no argument, so the routine travels through this variable, which must
// be set before run_guarded.
MainRoutine g_main_routine = nullptr;

void run_main_routine() {
  check_division();
  g_main_routine();
}

}  // namespace

void start_program(MainRoutine main_routine) {
  platform::reserve_standard_descriptors();
  platform::set_double_precision();
  platform::clear_floating_point_flags();
  initialise_run_time();
  platform::ignore_failing_write_signals();
  g_main_routine = main_routine;
  platform::run_guarded(run_main_routine, on_program_exception);
  close_all_units(0);
  platform::end_process(0);
}

}  // namespace jd
