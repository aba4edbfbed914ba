// A file-size limit (ulimit -f) on the run: a write that would pass it fails like a write to a
// full disk (the system's line, then condition 38), the file keeps the whole records that fit
// below the limit, and a log that cannot take a whole report is left as it was.
//
// The standard output is appended to a file that already holds a megabyte, so that the limit
// lies far above the small files the run may write besides (a coverage build's counts, at
// its end). A file that FOR_PRINT names is written from its start: those runs are left out of
// a coverage build, whose counts the limit would refuse.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "dialogue_transcript.h"
#include "report_runs.h"

namespace jdtest {
namespace {

using report::is_report;
using report::kEndOfInput;
using report::unit_line;

#ifdef JDCONVERT_COVERAGE
constexpr bool kSmallLimitsRefuseTheCounts = true;
#else
constexpr bool kSmallLimitsRefuseTheCounts = false;
#endif

const std::string kFileTooLarge = "forrtl: File too large\r\r\n";
const std::string kEarlier = [] {
  std::string lines;
  while (lines.size() < (std::size_t{1} << 20)) lines += "earlier line\r\n";
  return lines;
}();

// The records of `dialogue` that fit in `room` bytes, whole.
std::string whole_records_within(const std::string& dialogue, std::size_t room) {
  const std::size_t end = dialogue.rfind('\n', room - 1);
  return end == std::string::npos ? "" : dialogue.substr(0, end + 1);
}

// The megabyte before them would hide the bytes that differ: only the ends are shown.
::testing::AssertionResult is_exactly(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  auto end = [](const std::string& text) {
    return text.substr(text.size() - std::min<std::size_t>(text.size(), 120));
  };
  return ::testing::AssertionFailure()
         << got.size() << " bytes ending\n"
         << end(got) << "\ninstead of " << expected.size() << " ending\n"
         << end(expected);
}

// Where the run writes: a file FOR_PRINT names (from its start); the standard output
// appended to a file that holds kEarlier (>>); or the standard output of a shell's group
// after kEarlier went to it, so that the run writes where that output left the file.
enum class Into { Named, Appended, AfterEarlierOutput };

struct Target {
  std::string dir = make_temporary_directory();
  std::string file = dir + "/out.txt";
  std::string earlier_file = dir + "/earlier.txt";
  Into into;
  explicit Target(Into kind) : into(kind) {
    if (into == Into::Appended) write_file(file, kEarlier);
    if (into == Into::AfterEarlierOutput) write_file(earlier_file, kEarlier);
  }
  std::string earlier() const { return into == Into::Named ? "" : kEarlier; }
  std::string unit_file() const { return into == Into::Named ? file : "CONOUT$"; }
  // The run's options, the limit `room` bytes beyond what the file holds before the run.
  RunOptions options(std::size_t room) const {
    RunOptions o;
    o.file_size_limit = earlier().size() + room;
    o.program = "/bin/sh";
    switch (into) {
      case Into::Named:
        o.program = JDCONVERT_PROGRAM;
        o.environment["FOR_PRINT"] = file;
        break;
      case Into::Appended:
        o.arguments = {"-c", "exec \"$0\" >>\"$1\"", JDCONVERT_PROGRAM, file};
        break;
      case Into::AfterEarlierOutput:
        o.arguments = {"-c", "{ cat \"$2\" && exec \"$0\"; } >\"$1\"", JDCONVERT_PROGRAM, file,
                       earlier_file};
        break;
    }
    return o;
  }
};

TEST(FileSizeLimit, AWriteBeyondItFailsAndTheFileKeepsWholeRecords) {
  const Conversation c = many_conversions(50);
  const std::string dialogue = c.output();
  ASSERT_GT(dialogue.size(), 10000u);
  const std::size_t first_record_end = dialogue.find('\n') + 1;
  const std::size_t record_end_near_4k = dialogue.rfind('\n', 4096) + 1;
  const struct {
    const char* what;
    std::size_t room;  // below the limit
    Into into;
    bool buffered;  // FORT_BUFFERED
    bool system_line;
  } cases[] = {
      {"inside the first record", 10, Into::Named, false, true},
      {"at the end of the first record", first_record_end, Into::Named, false, true},
      {"inside a record", 4096, Into::Named, false, true},
      {"at the end of a record", record_end_near_4k, Into::Named, false, true},
      {"appended, inside the first record", 10, Into::Appended, false, true},
      {"appended, inside a record", 4096, Into::Appended, false, true},
      {"appended, at the end of a record", record_end_near_4k, Into::Appended, false, true},
      {"after earlier output, inside a record", 4096, Into::AfterEarlierOutput, false, true},
      // Collected: the block that fills the buffer fails with the system's line; the records
      // written at the end of the run fail without it.
      {"collected, inside the first block", 4096, Into::Named, true, true},
      {"collected, after the first block", 10000, Into::Named, true, false},
      {"appended and collected, inside the first block", 4096, Into::Appended, true, true},
      {"appended and collected, after the first block", 10000, Into::Appended, true, false},
      {"after earlier output, collected", 10000, Into::AfterEarlierOutput, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.into == Into::Named && kSmallLimitsRefuseTheCounts) continue;
    const Target target(k.into);
    RunOptions o = target.options(k.room);
    o.input = c.input();
    if (k.buffered) o.environment["FORT_BUFFERED"] = "yes";
    const RunResult r = run_program(o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 38);
    const std::string report = unit_line(38, "error during write", -1, target.unit_file());
    EXPECT_TRUE(is_report(r.err, k.system_line ? kFileTooLarge + report : report));
    EXPECT_TRUE(is_exactly(read_file(target.file),
                           target.earlier() + whole_records_within(dialogue, k.room)));
  }
}

// The log at the limit: a report that fits exactly is appended whole; with one byte less room
// the log keeps what it had, while the error stream still gets the report.
TEST(FileSizeLimit, ALogTakesAWholeReportOrNone) {
  auto run_with_log = [&](std::size_t limit) {
    const std::string log = make_temporary_directory() + "/diagnostics.log";
    write_file(log, kEarlier);
    RunOptions o;
    o.environment["FOR_DIAGNOSTIC_LOG_FILE"] = log;
    o.file_size_limit = limit;
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_status, 24);
    EXPECT_TRUE(is_report(r.err, report::kBrokenPipe + kEndOfInput));
    return read_file(log);
  };
  const std::string unlimited = run_with_log(std::size_t{4} << 20);
  ASSERT_EQ(unlimited.rfind(kEarlier, 0), 0u);
  ASSERT_TRUE(is_report(unlimited.substr(kEarlier.size()), kEndOfInput));
  // The traceback's addresses keep their width from run to run, so the report its length.
  const std::string exact = run_with_log(unlimited.size());
  EXPECT_TRUE(is_report(exact.substr(kEarlier.size()), kEndOfInput));
  EXPECT_TRUE(is_exactly(run_with_log(unlimited.size() - 1), kEarlier));
}

// A control-C's ending writes the collected records beside the main thread: it too stops at
// the last whole record below the limit, and reports the write that failed as it does on a
// full device.
TEST(FileSizeLimit, AnEventsEndingWritesWholeRecordsBelowIt) {
  const Conversation c = many_conversions(20);
  const std::string collected = c.output().substr(0, c.output().size() - c.last_records().size());
  const std::size_t room = 4000;
  ASSERT_GT(collected.size(), room);
  const Target target(Into::Appended);
  for (bool full_device : {false, true}) {
    SCOPED_TRACE(full_device ? "a full device" : "a file at its size limit");
    RunOptions o = full_device ? RunOptions{} : target.options(room);
    o.input = c.input().substr(0, c.input().size() - 2);  // all but the last "n"
    o.input_stays_open = true;
    o.environment["FORT_BUFFERED"] = "yes";
    if (full_device) o.environment["FOR_PRINT"] = "/dev/full";
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_waiting_for_input());
    program.signal(SIGINT);
    program.wait_until_ended();
    const RunResult r = program.finish();
    EXPECT_TRUE(report::is_reports(
        r.err, {{"forrtl: error (200): program aborting due to control-C event\r\r\n", false},
                {unit_line(38, "error during write", -1,
                           full_device ? "/dev/full" : target.unit_file())}}));
    EXPECT_EQ(r.exit_status, 38);
    if (!full_device) {
      EXPECT_TRUE(is_exactly(read_file(target.file),
                             target.earlier() + whole_records_within(collected, room)));
    }
  }
}

}  // namespace
}  // namespace jdtest
