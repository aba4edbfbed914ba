/*
 * Maps an exception code to a run-time condition, then decides whether to report it, leave it to
 * the program's own handler or pass it on. The thread of control runs through the shared exception
 * report state: the handler stores the exception and a keep-running mark there, report_condition
 * reads both, and they are cleared again before the handler returns.
 */
#include "runtime/program_exception.h"

#include "runtime/environment_switch.h"
#include "runtime/exception_report_state.h"
#include "runtime/report_condition.h"

namespace jd {
namespace {

using platform::ConsultedSignal;

constexpr RuntimeCondition error(std::uint16_t n) { return make_condition(Severity::Error, n); }
constexpr RuntimeCondition severe(std::uint16_t n) { return make_condition(Severity::Severe, n); }

struct ExceptionRow {
  std::uint16_t code_low;  // the low 16 bits of the exception code
  RuntimeCondition condition;
  // Empty means that the program's own handler is not asked about this exception.
  std::optional<ConsultedSignal> consulted;
};

constexpr ExceptionRow kExceptionTable[] = {
    {0x0005, severe(157), ConsultedSignal::AccessViolation},     // access violation
    {0x0002, severe(158), std::nullopt},                         // data type misalignment
    {0x0003, severe(159), std::nullopt},                         // breakpoint
    {0x0004, severe(160), std::nullopt},                         // single step
    {0x008C, severe(161), std::nullopt},                         // array bounds exceeded
    {0x008D, severe(162), ConsultedSignal::FloatingPoint},       // denormal operand
    {0x008E, error(73), ConsultedSignal::FloatingPoint},         // floating divide by zero
    {0x008F, error(140), ConsultedSignal::FloatingPoint},        // inexact result
    {0x0090, error(65), ConsultedSignal::FloatingPoint},         // invalid operation
    {0x0091, error(72), ConsultedSignal::FloatingPoint},         // overflow
    {0x0092, severe(163), std::nullopt},                         // floating stack check
    {0x0093, error(74), ConsultedSignal::FloatingPoint},         // underflow
    {0x0094, severe(164), std::nullopt},                         // integer divide by zero
    {0x0095, severe(165), std::nullopt},                         // integer overflow
    {0x0096, severe(166), std::nullopt},                         // privileged instruction
    {0x0006, severe(167), std::nullopt},                         // in-page error
    {0x001D, severe(168), ConsultedSignal::IllegalInstruction},  // illegal instruction
    {0x0025, severe(169), std::nullopt},                         // non-continuable exception
    {0x00FD, severe(170), std::nullopt},                         // stack overflow
    {0x0026, severe(171), std::nullopt},                         // invalid disposition
};
constexpr RuntimeCondition kOtherException = severe(172);
constexpr std::uint16_t kBreakpoint = 0x0003;

// Clears the pointer to the caller's exception, which must not outlive the handler call, and the
// mark that lets a severe report return. It leaves passed_on as it is.
void forget_exception(ExceptionReportState* state) {
  if (state == nullptr) return;
  state->current_context = nullptr;
  state->keep_running = false;
}

}  // namespace

ExceptionCondition condition_of_exception(std::uint32_t code) {
  // Only the low half is compared: 0xC0000094 becomes 0x0094 and gives condition 164.
  auto low = static_cast<std::uint16_t>(code & 0xFFFFu);
  for (const ExceptionRow& row : kExceptionTable)
    if (row.code_low == low) return {row.condition, row.consulted};
  return {kOtherException, std::nullopt};
}

int on_program_exception(const platform::ExceptionContext& exception) {
  // Tested before the state is touched, so this return has nothing to clear.
  if (environment_switch("FOR_IGNORE_EXCEPTIONS")) return platform::kContinueSearch;
  auto low = static_cast<std::int64_t>(exception.code & 0xFFFFu);
  ExceptionReportState* state = exception_report_state();
  if (state != nullptr) state->current_context = &exception;
  bool debugger = environment_switch("FOR__IS_DEBUGGER_PRESENT");
  // Without this mark report_condition would end the process after a severe condition, and the
  // exception could not be passed on to the debugger.
  if (debugger && state != nullptr) state->keep_running = true;

  ExceptionCondition found = condition_of_exception(exception.code);
  if (found.consulted && platform::program_has_own_handler(*found.consulted)) {
    forget_exception(state);
    return platform::kContinueSearch;
  }
  // Selects conditions 65, 72, 73, 74 and 140. The denormal operand consults the same signal but
  // is severe, so it is left out.
  if (found.consulted == ConsultedSignal::FloatingPoint &&
      severity_of(found.condition) == Severity::Error && state != nullptr) {
    if (state->passed_on) {  // already handed to the debugger once
      forget_exception(state);
      return platform::kContinueSearch;
    }
    state->keep_running = true;  // the report carries a traceback
  }
  if (debugger && low == kBreakpoint) {
    forget_exception(state);
    return platform::kExecuteHandler;
  }

  // Condition 172 is the one here whose template has placeholders, and it shows the same number
  // twice: code 0xC0001234 gives "0x1234 (4660)".
  if (found.condition == kOtherException)
    report_condition(found.condition, {low, low});
  else
    report_condition(found.condition);

  forget_exception(state);
  if (debugger) {
    // Later floating-point exceptions of error severity are then passed on without a report.
    if (state != nullptr) state->passed_on = true;
    return platform::kContinueSearch;
  }
  return platform::kExecuteHandler;
}

}  // namespace jd
