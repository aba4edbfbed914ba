// The condition that a failed open of a unit by name raises.
#pragma once

#include "runtime/runtime_condition.h"

namespace jd {

struct OpenFailure {
  RuntimeCondition condition = kNoCondition;
  bool keeps_system_error = false;  // the code stays the unit's last system error
};

// The system's error code of the last open attempt, as the run-time reports it: the codes
// it knows become their own condition, any other code becomes "open failure" and stays the
// unit's last system error, so that the system's own text precedes the report.
OpenFailure open_failure_condition(int system_error);

}  // namespace jd
