// FORT_BUFFERED: the records of the run collected and written at its end reach the pipe or the
// file whole, the same bytes as written at once, at the end of a run that ends well and of one
// the end of the answers stops.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_transcript.h"
#include "output_runs.h"
#include "support/test_handles.h"

namespace jdtest {
namespace {

using output::run_with;

TEST(OutputBuffered, TheConsoleGetsTheSameBytesWhetherBufferedOrNot) {
  RunResult direct = run_with({});
  ASSERT_EQ(direct.exit_status, 0) << direct.err;
  for (const char* value : {"yes", "0", "no", ""}) {
    RunResult r = run_with({{"FORT_BUFFERED", value}});
    EXPECT_EQ(r.exit_status, 0) << value;
    EXPECT_EQ(r.out, direct.out) << value;
  }
  // Ended by the end of its input, the run still writes what it collected.
  RunResult cut_short = run_with({}, "");
  RunResult buffered = run_with({{"FORT_BUFFERED", "yes"}}, "");
  EXPECT_EQ(cut_short.exit_status, jd::test::severe_exit_status(24));
  EXPECT_EQ(buffered.exit_status, jd::test::severe_exit_status(24));
  EXPECT_EQ(buffered.out, cut_short.out);
}

// Enough conversions to fill the collected records' buffer several times, on a pipe and on a
// file, for each value of the switch.
TEST(OutputBuffered, ManyConversionsGiveTheSameBytesOnAPipeAndAFile) {
  const Conversation whole = many_conversions(40);
  Conversation cut;
  cut.date("2000", "1", "1").says(says::kHour);
  for (const char* value : {"yes", "1", "0", ""}) {
    SCOPED_TRACE(value);
    for (Output output : {Output::Pipe, Output::File}) {
      const RunResult r = converse(whole, Input::Pipe, output, {{"FORT_BUFFERED", value}});
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.out, whole.output());
      const RunResult c = converse(cut, Input::File, output, {{"FORT_BUFFERED", value}});
      EXPECT_EQ(c.exit_status, jd::test::severe_exit_status(24));
      EXPECT_EQ(c.out, cut.output());
    }
  }
}

}  // namespace
}  // namespace jdtest
