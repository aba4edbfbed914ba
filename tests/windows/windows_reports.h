// What the reports of jdconvert.exe look like: the lines and tables of tests/e2e/report_runs.h,
// the whole 32-bit status of a severe condition, and the system's lines by their codes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "report_runs.h"
#include "support/run_program.h"
#include "support/test_handles.h"
#include "windows_system.h"

namespace jdtest {

using report::is_report;
using report::kCorrelation;
using report::kEndOfInput;
using report::severe_line;
using report::unit_line;

using jd::test::severe_exit_status;  // the condition's whole value

// The line the system's text for a code makes on the error stream: "forrtl: ", the text, and
// its line end as the text-mode stream writes it; a code the system has no text for is named
// by its number, without a line end.
inline std::string system_line(std::uint32_t code) {
  const std::string text = system_text(code);
  if (text.empty())
    return "forrtl: FormatMessage failed for sysmem message number " + std::to_string(code);
  return "forrtl: " + as_text_stream(text);
}

}  // namespace jdtest
