// The per-process record of the exception being reported.
#pragma once

#include <atomic>

#include "platform/signals/exception_context.h"

namespace jd {

// The console-event thread reads it while the main thread may set it, so each field is atomic.
struct ExceptionReportState {
  // The exception being reported by the program-exception handler, or nullptr.
  std::atomic<const platform::ExceptionContext*> current_context{nullptr};
  // The report must not end the process (debugger mode), or an error report carries a traceback.
  std::atomic<bool> keep_running{false};
  // An exception was passed on to a debugger once.
  std::atomic<bool> passed_on{false};
};

// The record, or nullptr when it was not created (or has been released).
ExceptionReportState* exception_report_state();
// Created by the run-time's initialisation, in memory of its own: it cannot fail.
void create_exception_report_state();
// Released by close_all_units.
void release_exception_report_state();

}  // namespace jd
