#include "runtime/console_event.h"

#include "platform/process/process_ending.h"
#include "platform/signals/console_signals.h"
#include "platform/signals/signal_disposition.h"
#include "runtime/close_all_units.h"
#include "runtime/report_condition.h"

namespace jd {

bool on_console_event(int event) {
  const char* name = nullptr;
  switch (event) {
    case platform::kControlCEvent:
      if (platform::program_has_own_handler(platform::ConsultedSignal::Interrupt)) return false;
      name = "control-C";
      break;
    case platform::kControlBreakEvent:
      if (platform::program_has_own_handler(platform::ConsultedSignal::Break)) return false;
      name = "control-BREAK";
      break;
    case platform::kWindowCloseEvent: name = "window-CLOSE"; break;
    default: return false;
  }
  // The default case has returned, so name is never null here.
  report_condition(condition::kConsoleEvent, {name});
  end_after_console_event(static_cast<std::uint32_t>(event));
}

void end_after_console_event(std::uint32_t status) {
  close_all_units_beside_main_thread(status);
  platform::end_process_beside_main_thread(status);
}

}  // namespace jd
