/*
 * Runs the set-up steps in a fixed order behind a process-wide flag. The flag is a plain bool, so
 * calls must not overlap on different threads.
 */
#include "runtime/run_time_initialisation.h"

#include "platform/process/core_limit.h"
#include "platform/processor/floating_point.h"
#include "platform/signals/console_signals.h"
#include "runtime/console_event.h"
#include "runtime/environment_switch.h"
#include "runtime/exception_report_state.h"

namespace jd {
namespace {
bool g_initialised = false;
}

void initialise_run_time() {
  if (g_initialised) return;
  create_exception_report_state();  // without it, reports carry no traceback
  platform::register_console_event_handler(on_console_event);
  if (environment_switch("FOR_NOERROR_DIALOGS")) platform::forbid_core_files();
  platform::clear_floating_point_flags();
  platform::mask_floating_point_exceptions();
  // Set last, so the flag is true only after the steps above have returned.
  g_initialised = true;
}

}  // namespace jd
