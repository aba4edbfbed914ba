// A dialogue whose reader goes away: standard output a pipe whose reader closes after N
// bytes. The next write fails: the system's text, condition 38, and every byte the reader
// took is the dialogue as it would have been.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_transcript.h"
#include "report_runs.h"

namespace jdtest {
namespace {

using report::is_report;
using report::unit_line;

TEST(FaultsOutput, AReaderThatClosesAfterNBytes) {
  const Conversation c = many_conversions(1000);
  const std::string dialogue = c.output();
  ASSERT_GT(dialogue.size(), 65536u + 70000u);
  const std::string broken_pipe_report =
      "forrtl: Broken pipe\r\r\n" + unit_line(38, "error during write", -1, "CONOUT$");
  // Before any byte, inside and at the end of the first record, further on.
  for (std::size_t n : {0, 1, 45, 46, 1000, 70000}) {
    SCOPED_TRACE("the reader closes after " + std::to_string(n) + " bytes");
    RunOptions o;
    o.input = c.input();
    o.output_reader_closes_after = n;
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_status, 38);
    EXPECT_EQ(r.out, dialogue.substr(0, n));
    EXPECT_TRUE(is_report(r.err, broken_pipe_report));
  }
}

}  // namespace
}  // namespace jdtest
