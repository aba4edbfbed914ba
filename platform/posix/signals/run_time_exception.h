// An exception that the run-time raises itself, on a system where it reaches the guarded
// region's filter without a signal.
#pragma once

#include "platform/signals/exception_context.h"

namespace jd::platform {

// Offers `exception` to the guarded region's filter. A 1 leaves the region and does not
// return here; otherwise the filter's result, or 0 when the calling thread is not in the
// guarded region.
int offer_run_time_exception(const ExceptionContext& exception);

}  // namespace jd::platform
