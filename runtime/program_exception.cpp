#include "runtime/program_exception.h"

#include "platform/signals/exception_codes.h"
#include "runtime/environment_switch.h"
#include "runtime/exception_report_state.h"
#include "runtime/report_condition.h"

namespace jd {
namespace {

using platform::ConsultedSignal;
namespace codes = platform::exception_code;

struct ExceptionRow {
  std::uint32_t code;  // told by its low 16 bits
  RuntimeCondition condition;
  // Empty means that the program's own handler is not asked about this exception.
  std::optional<ConsultedSignal> consulted;
};

constexpr ExceptionRow kExceptionTable[] = {
    {codes::kAccessViolation, severe(157), ConsultedSignal::AccessViolation},
    {codes::kDatatypeMisalignment, severe(158), std::nullopt},
    {codes::kBreakpoint, severe(159), std::nullopt},
    {codes::kSingleStep, severe(160), std::nullopt},
    {codes::kArrayBoundsExceeded, severe(161), std::nullopt},
    {codes::kFloatDenormalOperand, severe(162), ConsultedSignal::FloatingPoint},
    {codes::kFloatDivideByZero, error(73), ConsultedSignal::FloatingPoint},
    {codes::kFloatInexactResult, error(140), ConsultedSignal::FloatingPoint},
    {codes::kFloatInvalidOperation, error(65), ConsultedSignal::FloatingPoint},
    {codes::kFloatOverflow, error(72), ConsultedSignal::FloatingPoint},
    {codes::kFloatStackCheck, severe(163), std::nullopt},
    {codes::kFloatUnderflow, error(74), ConsultedSignal::FloatingPoint},
    {codes::kIntegerDivideByZero, severe(164), std::nullopt},
    {codes::kIntegerOverflow, severe(165), std::nullopt},
    {codes::kPrivilegedInstruction, severe(166), std::nullopt},
    {codes::kInPageError, severe(167), std::nullopt},
    {codes::kIllegalInstruction, severe(168), ConsultedSignal::IllegalInstruction},
    {codes::kNoncontinuableException, severe(169), std::nullopt},
    {codes::kStackOverflow, severe(170), std::nullopt},
    {codes::kInvalidDisposition, severe(171), std::nullopt},
};
constexpr RuntimeCondition kOtherException = severe(172);

constexpr std::uint16_t low_bits(std::uint32_t code) {
  return static_cast<std::uint16_t>(code & 0xFFFFu);
}

// Clears the pointer to the caller's exception, which must not outlive the handler call, and the
// mark that lets a severe report return. It leaves passed_on as it is.
void forget_exception(ExceptionReportState* state) {
  if (state == nullptr) return;
  state->current_context = nullptr;
  state->keep_running = false;
}

}  // namespace

ExceptionCondition condition_of_exception(std::uint32_t code) {
  for (const ExceptionRow& row : kExceptionTable)
    if (low_bits(row.code) == low_bits(code)) return {row.condition, row.consulted};
  return {kOtherException, std::nullopt};
}

int on_program_exception(const platform::ExceptionContext& exception) {
  if (environment_switch("FOR_IGNORE_EXCEPTIONS")) return platform::kContinueSearch;
  const std::int64_t low = low_bits(exception.code);
  ExceptionReportState* state = exception_report_state();
  if (state != nullptr) state->current_context = &exception;
  bool debugger = environment_switch("FOR__IS_DEBUGGER_PRESENT");
  if (debugger && state != nullptr) state->keep_running = true;

  ExceptionCondition found = condition_of_exception(exception.code);
  if (found.consulted && platform::program_has_own_handler(*found.consulted)) {
    forget_exception(state);
    return platform::kContinueSearch;
  }
  if (found.consulted == ConsultedSignal::FloatingPoint &&
      severity_of(found.condition) == Severity::Error && state != nullptr) {
    if (state->passed_on) {  // already handed to the debugger once
      forget_exception(state);
      return platform::kContinueSearch;
    }
    state->keep_running = true;  // the report carries a traceback
  }
  if (debugger && low == low_bits(codes::kBreakpoint)) {
    forget_exception(state);
    return platform::kExecuteHandler;
  }

  if (found.condition == kOtherException)
    report_condition(found.condition, {low, low});
  else
    report_condition(found.condition);

  forget_exception(state);
  if (debugger) {
    if (state != nullptr) state->passed_on = true;
    return platform::kContinueSearch;
  }
  return platform::kExecuteHandler;
}

}  // namespace jd
