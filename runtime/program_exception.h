// The program-exception handler: the filter of the guarded region that runs the main routine.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/signals/exception_context.h"
#include "platform/signals/program_signals.h"
#include "platform/signals/signal_disposition.h"
#include "runtime/runtime_condition.h"

namespace jd {

// The condition that reports an exception, and the signal whose disposition decides
// whether the program handles the exception itself.
struct ExceptionCondition {
  RuntimeCondition condition = kNoCondition;
  std::optional<platform::ConsultedSignal> consulted;
};

// By the low 16 bits of the exception code; condition 172 for a code the table lacks.
ExceptionCondition condition_of_exception(std::uint32_t code);

// Reports the exception and answers with a filter result: 1 leave the guarded region (the
// run then ends normally with status 0), 0 pass it on (the process ends by it). Declines
// every exception at once when FOR_IGNORE_EXCEPTIONS is on; in debugger mode
// (FOR__IS_DEBUGGER_PRESENT) reports it and passes it on, and takes a breakpoint silently.
// A severe report outside debugger mode ends the process inside this call.
int on_program_exception(const platform::ExceptionContext& exception);

}  // namespace jd
