// FORT_BUFFERED: the records of the run collected and written at its end.
#include <gtest/gtest.h>

#include <string>

#include "output_runs.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

using output::run_with;
using output::starts_with;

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
  EXPECT_EQ(cut_short.exit_status, 24);
  EXPECT_EQ(buffered.exit_status, 24);
  EXPECT_EQ(buffered.out, cut_short.out);
}

TEST(OutputBuffered, CollectedRecordsMeetAFullDeviceOnlyAtTheEndOfTheRun) {
  // Written at once, the first record fails with the system's message; collected, the
  // records fail when the end of the run writes them, and the report has no such line.
  const struct {
    const char* value;
    bool buffered;
  } cases[] = {{"yes", true}, {"Y", true}, {"7", true}, {"0", false}, {"no", false}, {"", false}};
  const std::string report =
      "forrtl: severe (38): error during write, unit -1, file /dev/full\r\r\n";
  for (const auto& c : cases) {
    RunResult r = run_with({{"FOR_PRINT", "/dev/full"}, {"FORT_BUFFERED", c.value}});
    EXPECT_EQ(r.exit_status, 38) << c.value;
    std::string expected_start =
        c.buffered ? report : "forrtl: No space left on device\r\r\n" + report;
    EXPECT_TRUE(starts_with(r.err, expected_start)) << c.value << "\n" << r.err;
  }
}

}  // namespace
}  // namespace jdtest
