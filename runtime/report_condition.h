// Reporting a run-time error condition, and the end of the process after a severe one.
#pragma once

#include <initializer_list>

#include "runtime/report_value.h"
#include "runtime/runtime_condition.h"

namespace jd {

// Builds the report of a condition and writes it. Returns for severities none, info and
// error; a severe condition ends the process here.
void report_condition(RuntimeCondition value, std::initializer_list<ReportValue> values = {});

}  // namespace jd
