#include "runtime/report_condition.h"

#include <span>

#include "platform/process/process_ending.h"
#include "platform/signals/exception_codes.h"
#include "platform/signals/raise_exception.h"
#include "runtime/close_all_units.h"
#include "runtime/emit_report_text.h"
#include "runtime/environment_switch.h"
#include "runtime/error_stream.h"
#include "runtime/exception_report_state.h"
#include "runtime/report_text.h"
#include "runtime/system_message_line.h"
#include "runtime/traceback.h"

namespace jd {
namespace {

void append_traceback_of(const ExceptionReportState& state, ReportText& report) {
  append_traceback(state.current_context, report.buffer());
}

// The severe ending, once the report has been written: the units are closed and the
// process ends with the condition value as its status (its low 8 bits here).
[[noreturn]] void end_after_severe_condition(RuntimeCondition value) {
  close_all_units(value);
  if (environment_switch("FOR__IS_DEBUGGER_PRESENT")) platform::debugger_break();
  if (environment_switch("mulqa_dump_flag") || environment_switch("vexlor_dump_flag")) {
    write_error_stream_bytes("\r\nabnormal program termination\r\n");
    platform::end_process_at_once(3);
  }
  platform::end_process(value);
}

}  // namespace

void report_condition(RuntimeCondition value, std::initializer_list<ReportValue> values) {
  bool no_traceback = environment_switch("FOR_DISABLE_STACK_TRACE");
  ExceptionReportState* state = exception_report_state();
  {
    ReportText report(value, std::span<const ReportValue>(values.begin(), values.size()));
    apply_error_stream_redirection();
    // A console event's report never carries one: the keep-running flag it would go by is the
    // main thread's, set while that thread reports an exception of severity error, and the
    // walk would be of the main thread's stack, whose loader lock that thread may hold.
    bool with_traceback = state != nullptr && !no_traceback && report.takes_traceback() &&
                          value != condition::kConsoleEvent;

    if (severity_of(value) != Severity::Severe) {
      if (with_traceback && state->keep_running) append_traceback_of(*state, report);
      emit_report_text(report.text());
      return;
    }

    bool raise_instead = environment_switch("FOR_GENERATE_DEBUG_EXCEPTION") &&
                         value != condition::kNoncontinuable && state != nullptr &&
                         !state->keep_running;
    if (raise_instead) {
      // The guarded region's handler reports the exception as condition 169 in this
      // condition's place; nothing is written for this one.
      report.release();
      write_error_stream(take_held_system_message_line());
      platform::raise_program_exception(platform::exception_code::kNoncontinuableException, true);
    } else {
      if (with_traceback) append_traceback_of(*state, report);
      emit_report_text(report.text());
    }
  }
  if (state != nullptr && state->keep_running) return;
  end_after_severe_condition(value);
}

}  // namespace jd
