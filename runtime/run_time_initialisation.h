// The run-time's own initialisation, once per process, before the main routine starts.
#pragma once

namespace jd {

// Creates ExceptionReportState, registers the console control handler, applies
// FOR_NOERROR_DIALOGS, clears the floating-point flags and masks the five floating-point
// exceptions. A second call finds the run-time initialised and does nothing.
void initialise_run_time();

}  // namespace jd
