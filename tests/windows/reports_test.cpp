// The end of the answers as Windows has it: a line of control-Z alone (the reports of the
// answers on both systems: tests/e2e/report_answers_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include "dialogue_transcript.h"
#include "windows_reports.h"

namespace jdtest {
namespace {

// A line of control-Z alone is the end of the answers; anywhere else it is a character.
TEST(WindowsReports, ALineOfControlZEndsTheAnswers) {
  const struct {
    const char* answers;
    std::string report;
    std::uint32_t status;
  } cases[] = {
      {"\x1a\n", kEndOfInput, 0xC0000018u},
      {"\x1a\r\n2000\n", kEndOfInput, 0xC0000018u},
      {"12\x1a\n", unit_line(59, "list-directed I/O syntax error", -4, "CONIN$"), 0xC000003Bu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    RunOptions r;
    r.input = c.answers;
    r.input_kind = Input::File;
    const RunResult result = run_program(r);
    EXPECT_EQ(result.exit_status, exit_status_of(c.status));
    EXPECT_EQ(result.out, banner_bytes() + record(std::string(says::kYear)));
    EXPECT_TRUE(is_report(result.err, c.report));
  }
}

}  // namespace
}  // namespace jdtest
