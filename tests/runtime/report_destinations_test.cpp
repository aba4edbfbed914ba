// Where reports go: the error stream (a text stream, possibly redirected by FORT0) and the
// log file. Each case runs in a child process of its own, since FORT0 is applied once per
// process and moves the standard error descriptor.
#include <errno.h>
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <string>

#include "runtime/emit_report_text.h"
#include "runtime/error_stream.h"
#include "runtime/system_message_line.h"
#include "support/child_process.h"
#include "support/run_program.h"
#include "support/test_handles.h"

namespace jd {
namespace {

using test::path_in;
using testing::Child;
using testing::run_in_child;

#if defined(_WIN32)
constexpr int kBrokenPipe = ERROR_BROKEN_PIPE, kDiskFull = ERROR_DISK_FULL;
#else
constexpr int kBrokenPipe = EPIPE, kDiskFull = ENOSPC;
#endif

bool exists(const std::string& path) { return std::filesystem::exists(path); }

const std::string kReport =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n"
    "Image              PC        Routine            Line        Source             \n"
    "jdconvert          00401000  Unknown               Unknown  Unknown\n"
    "\nIncrementally linked image--PC correlation disabled.\n";
const std::string kReportOnStream =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n"
    "Image              PC        Routine            Line        Source             \r\n"
    "jdconvert          00401000  Unknown               Unknown  Unknown\r\n"
    "\r\nIncrementally linked image--PC correlation disabled.\r\n";

TEST(EmitReportText, ErrorStreamIsATextStream) {
  Child c = run_in_child({}, [] { emit_report_text(kReport); });
  EXPECT_EQ(c.exit_status, 0);
  EXPECT_EQ(c.err, kReportOnStream);
}

// Texts longer than one piece of the translation keep every byte in order.
TEST(EmitReportText, LongTextTranslatedWhole) {
  std::string text, expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line = "line " + std::to_string(i);
    text += line + "\n";
    expected += line + "\r\n";
  }
  text += std::string(5000, '\n');
  for (int i = 0; i < 5000; ++i) expected += "\r\n";
  EXPECT_EQ(run_in_child({}, [&] { emit_report_text(text); }).err, expected);
}

TEST(EmitReportText, LogFileAppendedAlsoWhenTheDisplayIsOff) {
  struct Case {
    const char* display;  // FOR_DISABLE_DIAGNOSTIC_DISPLAY, nullptr: unset
    bool shown;
  };
  const Case cases[] = {{nullptr, true}, {"true", false}, {"Y", false}, {"1", false},
                        {"0", true},     {"no", true},    {"", true}};
  for (const Case& c : cases) {
    std::string log = path_in(jdtest::make_temporary_directory(), "diagnostics.log");
    jdtest::write_file(log, "earlier text\r\n");
    std::map<std::string, std::string> env{{"FOR_DIAGNOSTIC_LOG_FILE", log}};
    if (c.display) env["FOR_DISABLE_DIAGNOSTIC_DISPLAY"] = c.display;
    Child child = run_in_child(env, [] {
      emit_report_text(kReport);
      emit_report_text("second\n");
    });
    EXPECT_EQ(jdtest::read_file(log), "earlier text\r\n" + kReportOnStream + "second\r\n")
        << (c.display ? c.display : "unset");
    EXPECT_EQ(child.err, c.shown ? kReportOnStream + "second\r\n" : "")
        << (c.display ? c.display : "unset");
  }
}

TEST(EmitReportText, LogFileCreatedWhenMissingAndSkippedWhenItCannotBeOpened) {
  std::string dir = jdtest::make_temporary_directory();
  Child created = run_in_child({{"FOR_DIAGNOSTIC_LOG_FILE", path_in(dir, "new.log")}},
                               [] { emit_report_text(kReport); });
  EXPECT_EQ(jdtest::read_file(path_in(dir, "new.log")), kReportOnStream);
  EXPECT_EQ(created.err, kReportOnStream);

  for (std::string bad : {dir, path_in(dir, "missing/dir/x.log"), std::string()}) {
    Child c = run_in_child({{"FOR_DIAGNOSTIC_LOG_FILE", bad}}, [] { emit_report_text(kReport); });
    EXPECT_EQ(c.err, kReportOnStream) << bad;
    EXPECT_EQ(c.exit_status, 0);
  }
}

TEST(ErrorStream, Fort0AppliedOnceAtTheFirstReport) {
  std::string dir = jdtest::make_temporary_directory();
  std::string first = path_in(dir, "first.txt"), second = path_in(dir, "second.txt");
  jdtest::write_file(first, "kept\r\n");
  Child c = run_in_child({{"FORT0", first}}, [&] {
    write_error_stream("before\n");  // not a report: the stream is not yet redirected
    apply_error_stream_redirection();
    emit_report_text("one\n");
    test::set_environment("FORT0", second);
    apply_error_stream_redirection();
    emit_report_text("two\n");
  });
  EXPECT_EQ(c.err, "before\r\n");
  EXPECT_EQ(jdtest::read_file(first), "kept\r\none\r\ntwo\r\n");
  EXPECT_FALSE(exists(second));
}

TEST(ErrorStream, WithoutFort0TheStandardErrorStays) {
  Child c = run_in_child({}, [] {
    apply_error_stream_redirection();
    emit_report_text("one\n");
  });
  EXPECT_EQ(c.err, "one\r\n");
}

// A FORT0 file that cannot be opened loses everything written to the error stream later;
// the log file still receives the reports.
TEST(ErrorStream, Fort0ThatCannotBeOpenedLosesTheErrorStream) {
  std::string dir = jdtest::make_temporary_directory();
  std::string log = path_in(dir, "diagnostics.log");
  Child c = run_in_child(
      {{"FORT0", path_in(dir, "no/such/dir/err.txt")}, {"FOR_DIAGNOSTIC_LOG_FILE", log}}, [] {
        apply_error_stream_redirection();
        emit_report_text(kReport);
        write_system_message_line(kBrokenPipe);
        write_error_stream_bytes("\r\nabnormal program termination\r\n");
      });
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(jdtest::read_file(log), kReportOnStream);
}

TEST(SystemMessageLine, SystemTextOnTheErrorStreamOnly) {
  std::string log = path_in(jdtest::make_temporary_directory(), "diagnostics.log");
  for (const char* display : {"0", "yes"}) {
    Child c = run_in_child(
        {{"FOR_DIAGNOSTIC_LOG_FILE", log}, {"FOR_DISABLE_DIAGNOSTIC_DISPLAY", display}},
        [] { write_system_message_line(kBrokenPipe); });
    EXPECT_EQ(c.err, test::system_line(kBrokenPipe, "Broken pipe")) << display;
  }
  EXPECT_FALSE(exists(log));
}

// The system-message line is the first line of the process that the error stream gets, so it
// applies FORT0.
TEST(SystemMessageLine, AppliesFort0) {
  std::string file = path_in(jdtest::make_temporary_directory(), "err.txt");
  jdtest::write_file(file, "kept\n");
  Child c = run_in_child({{"FORT0", file}}, [] {
    write_system_message_line(kDiskFull);
    emit_report_text("report\n");
  });
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(jdtest::read_file(file),
            "kept\n" + test::system_line(kDiskFull, "No space left on device") + "report\r\n");
}

}  // namespace
}  // namespace jd
