// A file-size limit (ulimit -f) on the run: a write that would pass it fails like a write to a
// full disk (the system's line, then condition 38), the file keeps the whole records that fit
// below the limit, and a log that cannot take a whole report is left as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "dialogue_transcript.h"
#include "report_runs.h"

namespace jdtest {
namespace {

using report::is_report;
using report::kEndOfInput;
using report::unit_line;

const std::string kFileTooLarge = "forrtl: File too large\r\r\n";

// The records of `dialogue` that fit in `limit` bytes, whole.
std::string whole_records_within(const std::string& dialogue, std::size_t limit) {
  const std::size_t end = dialogue.rfind('\n', limit - 1);
  return end == std::string::npos ? "" : dialogue.substr(0, end + 1);
}

TEST(FileSizeLimit, AWriteBeyondItFailsAndTheFileKeepsWholeRecords) {
  const Conversation c = many_conversions(50);
  const std::string dialogue = c.output();
  ASSERT_GT(dialogue.size(), 10000u);
  const std::size_t first_record_end = dialogue.find('\n') + 1;
  const std::size_t record_end_near_4k = dialogue.rfind('\n', 4096) + 1;
  const struct {
    const char* what;
    std::size_t limit;
    bool named;     // FOR_PRINT names the file; else the standard output is that file
    bool buffered;  // FORT_BUFFERED
    bool system_line;
  } cases[] = {
      {"inside the first record", 10, true, false, true},
      {"at the end of the first record", first_record_end, true, false, true},
      {"inside a record", 4096, true, false, true},
      {"at the end of a record", record_end_near_4k, true, false, true},
      {"the standard output, inside a record", 4096, false, false, true},
      // Collected: the block that fills the buffer fails with the system's line; the records
      // written at the end of the run fail without it.
      {"collected, inside the first block", 4096, true, true, true},
      {"collected, after the first block", 10000, true, true, false},
      {"collected, the standard output", 10000, false, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string dir = make_temporary_directory();
    const std::string file = dir + "/out.txt";
    RunOptions o;
    o.input = c.input();
    o.file_size_limit = k.limit;
    if (k.named)
      o.environment["FOR_PRINT"] = file;
    else
      o.output_kind = OutputKind::File;
    if (k.buffered) o.environment["FORT_BUFFERED"] = "yes";
    const RunResult r = run_program(o);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 38);
    const std::string report = unit_line(38, "error during write", -1, k.named ? file : "CONOUT$");
    EXPECT_TRUE(is_report(r.err, k.system_line ? kFileTooLarge + report : report));
    EXPECT_EQ(k.named ? read_file(file) : r.out, whole_records_within(dialogue, k.limit));
  }
}

// The log at the limit: a report that fits exactly is appended whole; one byte less room and
// the log keeps what it had, while the error stream still gets the report.
TEST(FileSizeLimit, ALogTakesAWholeReportOrNone) {
  const std::string earlier = "earlier text\r\n";
  auto run_with_log = [&](std::size_t limit) {
    const std::string log = make_temporary_directory() + "/diagnostics.log";
    write_file(log, earlier);
    RunOptions o;
    o.environment["FOR_DIAGNOSTIC_LOG_FILE"] = log;
    o.file_size_limit = limit;
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_status, 24);
    EXPECT_TRUE(is_report(r.err, report::kBrokenPipe + kEndOfInput));
    return read_file(log);
  };
  const std::string unlimited = run_with_log(1u << 20);
  ASSERT_EQ(unlimited.rfind(earlier, 0), 0u);
  ASSERT_TRUE(is_report(unlimited.substr(earlier.size()), kEndOfInput));
  // The traceback's addresses keep their width from run to run, so the report its length.
  const std::string exact = run_with_log(unlimited.size());
  EXPECT_TRUE(is_report(exact.substr(earlier.size()), kEndOfInput));
  EXPECT_EQ(run_with_log(unlimited.size() - 1), earlier);
}

// A control-C's ending writes the collected records beside the main thread: it too stops at
// the last whole record below the limit, and reports the write that failed as it does on a
// full device.
TEST(FileSizeLimit, AnEventsEndingWritesWholeRecordsBelowIt) {
  const Conversation c = many_conversions(20);
  const std::string collected = c.output().substr(0, c.output().size() - c.last_records().size());
  const std::size_t limit = 4000;
  ASSERT_GT(collected.size(), limit);
  const std::string file = make_temporary_directory() + "/out.txt";
  for (bool full_device : {false, true}) {
    SCOPED_TRACE(full_device ? "a full device" : "a file at its size limit");
    const std::string name = full_device ? "/dev/full" : file;
    RunOptions o;
    o.input = c.input().substr(0, c.input().size() - 2);  // all but the last "n"
    o.input_stays_open = true;
    o.environment = {{"FOR_PRINT", name}, {"FORT_BUFFERED", "yes"}};
    o.file_size_limit = limit;
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_waiting_for_input());
    program.signal(SIGINT);
    program.wait_until_ended();
    const RunResult r = program.finish();
    EXPECT_TRUE(report::is_reports(
        r.err, {{"forrtl: error (200): program aborting due to control-C event\r\r\n", false},
                {unit_line(38, "error during write", -1, name)}}));
    EXPECT_EQ(r.exit_status, 38);
    if (!full_device) {
      EXPECT_EQ(read_file(file), whole_records_within(collected, limit));
    }
  }
}

}  // namespace
}  // namespace jdtest
