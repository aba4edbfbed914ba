// The bytes after the last answer stay in the standard input for whoever reads it next: from a
// file or a pipe the input unit takes no byte beyond the current record; read-ahead that a
// terminal's read took cannot be moved back at the end of the run. After the run, a shell that
// shares the standard input's file position reads the rest.
#include <gtest/gtest.h>

#include "dialogue_transcript.h"
#include "report_runs.h"

namespace jdtest {
namespace {

const char* const kThenTheRest = "\"$0\"; s=$?; printf '<rest>'; cat; exit $s";

// From a file or a pipe, with FOR_READ=CONIN$ as without it: the reading mode follows the
// standard input's descriptor, so no byte beyond the last answer is taken from it.
TEST(ReportReadAhead, BytesAfterTheLastAnswerStayInTheInput) {
  Conversation c = one_conversion();
  const char* const for_read_values[] = {"CONIN$", "conin$", nullptr};
  for (Input kind : {Input::File, Input::Pipe}) {
    for (const char* for_read : for_read_values) {
      SCOPED_TRACE(std::string(for_read ? for_read : "unset") +
                   (kind == Input::Pipe ? " from a pipe" : " from a file"));
      std::map<std::string, std::string> env;
      if (for_read) env["FOR_READ"] = for_read;
      RunResult r =
          report::run_script(kThenTheRest, "", c.input() + "left over\nand more\n", env, kind);
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, c.output() + "<rest>left over\nand more\n");
    }
  }
}

// After a severe condition as well: the lines after the failing answer stay.
TEST(ReportReadAhead, TheLinesAfterAFailingAnswerStayToo) {
  RunResult r = report::run_script(kThenTheRest, "", "abc\nnext line\n", {{"FOR_READ", "CONIN$"}});
  EXPECT_EQ(r.exit_status, 59);
  EXPECT_TRUE(report::is_report(
      r.err, report::unit_line(59, "list-directed I/O syntax error", -4, "CONIN$")));
  EXPECT_EQ(r.out.substr(r.out.size() - 16), "<rest>next line\n");
}

// A terminal in raw mode hands over every line typed ahead in one read: the lines after the
// last answer are read-ahead, which a terminal cannot take back. Closing the input unit fails
// with condition 28, without a system-message line, after the whole conversation.
TEST(ReportReadAhead, TerminalCannotTakeItBack) {
  Conversation c = one_conversion();
  RunResult r = report::run_on_raw_terminal(c.input() + "left over\n");
  EXPECT_EQ(r.exit_status, 28);
  EXPECT_EQ(r.out, c.output());
  EXPECT_TRUE(report::is_report(r.err, report::unit_line(28, "CLOSE error", -4, "CONIN$")));
}

}  // namespace
}  // namespace jdtest
