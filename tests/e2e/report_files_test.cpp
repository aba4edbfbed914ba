// The files reports go to: FORT0 takes the error stream, the log file gets every report.
// Both are appended to, and what they held stays.
#include <gtest/gtest.h>

#include <filesystem>

#include "report_runs.h"
#include "support/test_handles.h"

namespace jdtest {
namespace {

using report::is_report;
using report::kBrokenPipe;
using report::kEndOfInput;

const std::string kEarlier = "earlier text\r\n";

struct Files {
  std::string dir = make_temporary_directory();
  std::string err = dir + "/err.txt";
  std::string log = dir + "/diagnostics.log";
  Files() {
    write_file(err, kEarlier);
    write_file(log, kEarlier);
  }
  std::string err_text() const { return read_file(err); }
  std::string log_text() const { return read_file(log); }
};

TEST(ReportFiles, Fort0TakesTheErrorStream) {
  Files f;
  RunResult r = report::run_with("", {{"FORT0", f.err}}, Input::Pipe);
  EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(24));
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(f.err_text().rfind(kEarlier, 0), 0u);
  EXPECT_TRUE(is_report(f.err_text().substr(kEarlier.size()), kBrokenPipe + kEndOfInput));
}

// The system-message line goes to the error stream only, also with the display off; the log
// file receives the whole report and nothing else.
TEST(ReportFiles, LogFileWithAndWithoutTheDisplay) {
  for (const char* display : {"0", "yes"}) {
    SCOPED_TRACE(display);
    Files f;
    RunResult r = report::run_with(
        "", {{"FOR_DIAGNOSTIC_LOG_FILE", f.log}, {"FOR_DISABLE_DIAGNOSTIC_DISPLAY", display}},
        Input::Pipe);
    EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(24));
    if (display[0] == 'y')
      EXPECT_EQ(r.err, kBrokenPipe);
    else
      EXPECT_TRUE(is_report(r.err, kBrokenPipe + kEndOfInput));
    ASSERT_EQ(f.log_text().rfind(kEarlier, 0), 0u);
    EXPECT_TRUE(is_report(f.log_text().substr(kEarlier.size()), kEndOfInput));
  }
}

TEST(ReportFiles, Fort0AndLogFileTogether) {
  Files f;
  RunResult r =
      report::run_with("", {{"FORT0", f.err}, {"FOR_DIAGNOSTIC_LOG_FILE", f.log}}, Input::Pipe);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(is_report(f.err_text().substr(kEarlier.size()), kBrokenPipe + kEndOfInput));
  EXPECT_TRUE(is_report(f.log_text().substr(kEarlier.size()), kEndOfInput));
}

// A FORT0 file that cannot be opened: nothing more reaches the error stream, not even the
// system-message line or the abnormal end, while the log file still gets the report.
TEST(ReportFiles, Fort0ThatCannotBeOpened) {
  Files f;
  RunResult r = report::run_with("",
                                 {{"FORT0", f.dir + "/no/such/dir/err.txt"},
                                  {"FOR_DIAGNOSTIC_LOG_FILE", f.log},
                                  {"mulqa_dump_flag", "y"}},
                                 Input::Pipe);
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(is_report(f.log_text().substr(kEarlier.size()), kEndOfInput));
}

// Missing files are created; a log file that cannot be opened is skipped without a word.
TEST(ReportFiles, MissingFilesCreatedUnopenableLogSkipped) {
  std::string dir = make_temporary_directory();
  RunResult created = report::run_with(
      "", {{"FORT0", dir + "/new-err.txt"}, {"FOR_DIAGNOSTIC_LOG_FILE", dir + "/new.log"}});
  EXPECT_EQ(created.err, "");
  EXPECT_TRUE(is_report(read_file(dir + "/new-err.txt"), kEndOfInput));
  EXPECT_TRUE(is_report(read_file(dir + "/new.log"), kEndOfInput));

  RunResult skipped = report::run_with("", {{"FOR_DIAGNOSTIC_LOG_FILE", dir}});
  EXPECT_EQ(skipped.exit_status, jd::test::severe_exit_status(24));
  EXPECT_TRUE(is_report(skipped.err, kEndOfInput));
}

// FORT0 is applied at the first report: a normal run leaves the file alone.
TEST(ReportFiles, Fort0UntouchedWithoutAReport) {
  Files f;
  std::string missing = f.dir + "/never.txt";
  RunResult r = report::run_with("2000\n1\n1\n12\n0\n0\nn\n", {{"FORT0", missing}});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(read_file(missing), "");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace jdtest
