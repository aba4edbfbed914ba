// FORT_BUFFERED on POSIX's devices and pipes: the collected records on a full device, and what a
// pipe holds while the program waits (the same bytes on a pipe and a file, on both systems:
// output_collected_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "output_runs.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

using output::run_with;
using output::starts_with;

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

// When the collected records fill the buffer, the write that empties it is the record's own:
// on a full device the run ends there, with the system's message that a failure met only at
// the end of the run does not show.
TEST(OutputBuffered, AFullBufferThatCannotBeWrittenEndsTheRunAtThatRecord) {
  std::string answers;
  for (int i = 0; i < 400; ++i) answers += "-5000\n";  // 400 year prompts: 9,833 bytes
  RunResult r =
      run_with({{"FOR_PRINT", "/dev/full"}, {"FORT_BUFFERED", "yes"}}, answers + output::kWholeRun);
  EXPECT_EQ(r.exit_status, 38);
  EXPECT_TRUE(starts_with(r.err,
                          "forrtl: No space left on device\r\r\n"
                          "forrtl: severe (38): error during write, unit -1, file /dev/full\r\r\n"))
      << r.err;
}

// Refused answers choose the records: each refused year repeats the year prompt (24 bytes), each
// refused month the month prompt (27), each refused day the day prompt (19). The banner takes
// 233 bytes. While the program waits for an answer, the pipe holds exactly what was written.
struct Boundary {
  const char* what;
  std::string answers;          // up to the prompt whose record meets the boundary
  std::size_t written_at_once;  // what the pipe holds when the program waits for that answer
  std::size_t written_after;    // and once the hour prompt (14 bytes) has followed it
};

std::string repeated(const std::string& answer, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += answer;
  return all;
}

TEST(OutputBuffered, ARecordStaysOnlyWhileMoreThan268BytesRemainAfterItsCharacters) {
  const Boundary cases[] = {
      // 233 + 313 * 24 + 6 * 27 + 19 = 7926: the day prompt's characters end at 7924, 268
      // bytes before the end of the buffer. Everything goes at once; the hour prompt waits.
      {"268 bytes left", repeated("-5000\n", 312) + "2000\n" + repeated("13\n", 5) + "1\n", 7926,
       7926},
      // 233 + 317 * 24 + 27 + 3 * 19 = 7925: the day prompt's characters end at 7923, 269 bytes
      // before the end. It stays; the hour prompt then goes with everything before it.
      {"269 bytes left", repeated("-5000\n", 316) + "2000\n1\n" + repeated("0\n", 2), 0, 7939},
  };
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string records = run_with({}, c.answers + "1\n").out;  // each written at once
    RunOptions o;
    o.input = c.answers;
    o.input_stays_open = true;
    o.environment = {{"FORT_BUFFERED", "yes"}};
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_waiting_for_input());
    EXPECT_EQ(program.out(), records.substr(0, c.written_at_once));
    program.send("1\n");
    ASSERT_TRUE(program.wait_until_waiting_for_input());
    EXPECT_EQ(program.out(), records.substr(0, c.written_after));
    RunResult r = program.finish();
    EXPECT_EQ(r.exit_status, 24);
  }
}

}  // namespace
}  // namespace jdtest
