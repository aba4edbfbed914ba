// The program started with some of its standard descriptors closed: a closed one stays "not
// open" for everything the program does, and no file it opens (FOR_READ, FOR_PRINT, the log
// file, FORT0) takes its number, so no file ever receives bytes that are not its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "dialogue_transcript.h"
#include "output_runs.h"
#include "report_runs.h"
#include "support/emulation.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/terminal_session.h"

namespace jdtest {
namespace {

using output::starts_with;

const std::string kAbnormalEnd = "\r\nabnormal program termination\r\n";

// A directory of the test's own, with the files the variables name.
struct Files {
  std::string dir = make_temporary_directory();
  std::string in = dir + "/in", out = dir + "/out", log = dir + "/log", fort0 = dir + "/fort0";
};

// The program started by a shell with the descriptors `closing` closes, in a session without
// a terminal, so /dev/tty is no device here whatever terminal the tests run on.
RunResult run_with_closed(const std::string& closing, std::map<std::string, std::string> env,
                          const std::string& directory, const std::string& input = {}) {
  RunOptions o;
  o.program = "/bin/sh";
  o.arguments = {"-c", "exec \"$0\" " + closing, JDCONVERT_PROGRAM};
  o.environment = std::move(env);
  o.working_directory = directory;
  o.input = input;
  o.new_session = true;
  return run_program(o);
}

// `text` is the report (line and traceback), followed by the abnormal end when there is one.
::testing::AssertionResult is_report_then(const std::string& text, const std::string& line,
                                          bool abnormal) {
  if (!abnormal) return report::is_report(text, line);
  if (!text.ends_with(kAbnormalEnd))
    return ::testing::AssertionFailure() << "no abnormal end after\n" << text;
  return report::is_report(text.substr(0, text.size() - kAbnormalEnd.size()), line);
}

struct NamedFilesCase {
  const char* what;
  const char* closing;  // the shell's redirections
  bool error_open;
  bool fort0;
  bool abnormal;  // mulqa_dump_flag on: the abnormal end follows the report
};
void PrintTo(const NamedFilesCase& c, std::ostream* out) { *out << c.what; }

class NamedFiles : public ::testing::TestWithParam<NamedFilesCase> {};

// FOR_READ gives one answer and ends, so the run ends with a report of condition 24.
TEST_P(NamedFiles, EachFileGetsItsOwnBytesOnly) {
  if (!kStandardDescriptorsCanStartClosed) GTEST_SKIP() << kWhyNoClosedStandardDescriptor;
  const NamedFilesCase& c = GetParam();
  Files f;
  write_file(f.in, "2000\n");
  std::map<std::string, std::string> env = {
      {"FOR_READ", f.in}, {"FOR_PRINT", f.out}, {"FOR_DIAGNOSTIC_LOG_FILE", f.log}};
  if (c.fort0) env["FORT0"] = f.fort0;
  if (c.abnormal) env["mulqa_dump_flag"] = "y";
  RunResult r = run_with_closed(c.closing, env, f.dir);

  const std::string line = report::unit_line(24, "end-of-file during read", -4, f.in);
  EXPECT_EQ(r.exit_status, c.abnormal ? 3 : 24);
  EXPECT_EQ(read_file(f.in), "2000\n");
  EXPECT_EQ(read_file(f.out),
            banner_bytes() + record(std::string(says::kYear)) + record(std::string(says::kMonth)));
  EXPECT_TRUE(report::is_report(read_file(f.log), line));
  // The error stream: the FORT0 file when it is named, else the standard error when open.
  if (c.fort0) {
    EXPECT_TRUE(is_report_then(read_file(f.fort0), line, c.abnormal));
  }
  EXPECT_EQ(std::filesystem::exists(f.fort0), c.fort0);
  if (c.error_open && !c.fort0) {
    EXPECT_TRUE(is_report_then(r.err, line, c.abnormal));
  } else {
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    ClosedDescriptors, NamedFiles,
    ::testing::Values(NamedFilesCase{"input", "<&-", true, false, false},
                      NamedFilesCase{"output", ">&-", true, false, false},
                      NamedFilesCase{"error", "2>&-", false, false, false},
                      NamedFilesCase{"all", "<&- >&- 2>&-", false, false, false},
                      NamedFilesCase{"input_FORT0", "<&-", true, true, false},
                      NamedFilesCase{"output_FORT0", ">&-", true, true, false},
                      // The user named a file for the error stream: it gets the reports.
                      NamedFilesCase{"error_FORT0", "2>&-", false, true, false},
                      NamedFilesCase{"all_FORT0", "<&- >&- 2>&-", false, true, false},
                      NamedFilesCase{"error_abnormal", "2>&-", false, false, true},
                      NamedFilesCase{"error_FORT0_abnormal", "2>&-", false, true, true}),
    [](const auto& info) { return std::string(info.param.what); });

// The console units without FOR_READ or FOR_PRINT: a closed standard descriptor is opened as
// the terminal, and without one the connection is no such device, without a system-message
// line. The log file still gets every report.
TEST(ClosedDescriptors, TheConsoleUnitsWithoutATerminal) {
  if (!kStandardDescriptorsCanStartClosed) GTEST_SKIP() << kWhyNoClosedStandardDescriptor;
  const std::string conin_42 = report::unit_line(42, "no such device", -4, "CONIN$");
  const std::string conout_42 = report::unit_line(42, "no such device", -1, "CONOUT$");
  const std::string shown = banner_bytes() + record(std::string(says::kYear));
  const struct {
    const char* what;
    const char* closing;
    bool for_print;
    std::string input;
    int status;
    std::string line;
    bool error_open;
    std::string out;  // standard output, or the FOR_PRINT file
  } cases[] = {
      {"input", "<&-", false, "", 42, conin_42, true, shown},
      {"input, FOR_PRINT naming a file", "<&-", true, "", 42, conin_42, true, shown},
      {"output", ">&-", false, "2000\n", 42, conout_42, true, ""},
      {"error", "2>&-", false, "abc\n", 59,
       report::unit_line(59, "list-directed I/O syntax error", -4, "CONIN$"), false, shown},
      {"all", "<&- >&- 2>&-", false, "", 42, conout_42, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Files f;
    std::map<std::string, std::string> env = {{"FOR_DIAGNOSTIC_LOG_FILE", f.log}};
    if (c.for_print) env["FOR_PRINT"] = f.out;
    RunResult r = run_with_closed(c.closing, env, f.dir, c.input);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(report::is_report(read_file(f.log), c.line));
    if (c.error_open) {
      EXPECT_TRUE(report::is_report(r.err, c.line));
    } else {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(c.for_print ? read_file(f.out) : r.out, c.out);
  }
}

// On a terminal, the answers come from it although the standard input is closed; the file
// FOR_PRINT names gets the dialogue and nothing reads it.
TEST(ClosedDescriptors, OnATerminalAClosedInputReadsTheTerminal) {
  if (!kStandardDescriptorsCanStartClosed) GTEST_SKIP() << kWhyNoClosedStandardDescriptor;
  Files f;
  TerminalOptions o;
  o.closed_descriptors = {0};
  o.environment = {{"FOR_PRINT", f.out}};
  TerminalSession session(o);
  ASSERT_TRUE(waiting_for_an_answer(session.pid()));
  Conversation c = one_conversion();
  session.type(c.input());
  RunResult r = session.finish();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(f.out), c.output());
}

// On a terminal, a closed standard output shows the dialogue on the terminal all the same.
TEST(ClosedDescriptors, OnATerminalAClosedOutputWritesTheTerminal) {
  if (!kStandardDescriptorsCanStartClosed) GTEST_SKIP() << kWhyNoClosedStandardDescriptor;
  TerminalOptions o;
  o.closed_descriptors = {1};
  TerminalSession session(o);
  ASSERT_TRUE(session.wait_for(std::string(says::kYear)));
  Conversation c = one_conversion();
  session.type(c.input());
  ASSERT_TRUE(session.wait_for(std::string(says::kClosing)));
  RunResult r = session.finish();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(starts_with(session.screen(), banner_bytes())) << session.screen();
}

// A name that reaches a standard descriptor closed at start (through /dev/stdout, /dev/fd or
// /proc) reaches no file of the user's: it is not found, as it would not have been without
// the placeholder start-up put there. The same names reach an open descriptor as usual, and
// /dev/null itself stays a file that can be opened.
TEST(ClosedDescriptors, ANameReachingAClosedDescriptorIsNotFound) {
  if (!kStandardDescriptorsCanStartClosed) GTEST_SKIP() << kWhyNoClosedStandardDescriptor;
  const struct {
    const char* closing;
    const char* variable;
    const char* name;
    int unit;
  } cases[] = {
      {">&-", "FOR_PRINT", "/dev/stdout", -1}, {">&-", "FOR_PRINT", "/proc/self/fd/1", -1},
      {">&-", "FOR_PRINT", "/dev/fd/1", -1},   {">&-", "FOR_PRINT", "/proc/thread-self/fd/1", -1},
      {"<&-", "FOR_READ", "/dev/stdin", -4},   {"2>&-", "FOR_PRINT", "/dev/stderr", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.closing) + " " + c.variable + "=" + c.name);
    Files f;
    RunResult r = run_with_closed(
        c.closing, {{c.variable, c.name}, {"FOR_DIAGNOSTIC_LOG_FILE", f.log}}, f.dir, "2000\n");
    EXPECT_EQ(r.exit_status, 29);
    EXPECT_TRUE(report::is_report(read_file(f.log),
                                  report::unit_line(29, "file not found", c.unit, c.name)));
    // The input is asked for after the banner and the year's question.
    EXPECT_EQ(r.out, c.unit == -4 ? banner_bytes() + record(std::string(says::kYear)) : "");
  }
  Files f;
  RunResult r = run_with_closed(">&-", {{"FOR_PRINT", "/dev/null"}}, f.dir, "2000\n");
  EXPECT_EQ(r.exit_status, 24);
  RunResult open_output = run_with_closed("<&-", {{"FOR_PRINT", "/dev/stdout"}}, f.dir);
  EXPECT_EQ(open_output.exit_status, 42);  // its input, closed, has no terminal to open
  EXPECT_EQ(open_output.out, banner_bytes() + record(std::string(says::kYear)));
}

// The run of a name that reached the closed standard output: "file not found", the report in
// the log naming `file`. The log is emptied for the next run.
::testing::AssertionResult was_not_found(const RunResult& r, const Files& f,
                                         const std::string& file) {
  const std::string log = read_file(f.log);
  unlink(f.log.c_str());
  if (r.exit_status != 29)
    return ::testing::AssertionFailure() << "status " << r.exit_status << "\n" << r.err;
  return report::is_report(log, report::unit_line(29, "file not found", -1, file));
}

// Relative names: a link whose target climbs with "..", and a name in a working directory
// too deep for its full path to be formed (the report then names it as it was given).
TEST(ClosedDescriptors, ARelativeNameReachingAClosedDescriptorIsNotFound) {
  if (!kStandardDescriptorsCanStartClosed) GTEST_SKIP() << kWhyNoClosedStandardDescriptor;
  Files f;
  std::string climb;
  for (char c : f.dir)
    if (c == '/') climb += "../";
  ASSERT_EQ(symlink((climb + "dev/stdout").c_str(), (f.dir + "/up").c_str()), 0);
  RunResult up = run_with_closed(">&-", {{"FOR_PRINT", "up"}, {"FOR_DIAGNOSTIC_LOG_FILE", f.log}},
                                 f.dir, "2000\n");
  EXPECT_TRUE(was_not_found(up, f, f.dir + "/up"));

  // 25 directories of 200 characters: a working directory of more than 5000 characters.
  const std::string level(200, 'd');
  const int depth = 25;
  int here = open(f.dir.c_str(), O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(mkdirat(here, level.c_str(), 0700), 0);
    const int deeper = openat(here, level.c_str(), O_DIRECTORY | O_CLOEXEC);
    close(here);
    here = deeper;
    ASSERT_GE(here, 0);
  }
  ASSERT_EQ(symlinkat("/dev/stdout", here, "out"), 0);
  RunOptions o;
  o.program = "/bin/sh";
  o.arguments = {"-c",
                 "i=0; while [ $i -lt " + std::to_string(depth) +
                     " ]; do cd -P \"$1\" || exit 99; i=$((i + 1)); done; exec \"$0\" >&-",
                 JDCONVERT_PROGRAM, level};
  o.environment = {{"FOR_PRINT", "out"}, {"FOR_DIAGNOSTIC_LOG_FILE", f.log}};
  o.working_directory = f.dir;
  o.input = "2000\n";
  o.new_session = true;
  EXPECT_TRUE(was_not_found(run_program(o), f, "out"));
  // The tree goes while its names can still be reached one directory at a time.
  ASSERT_EQ(unlinkat(here, "out", 0), 0);
  for (int i = 0; i < depth; ++i) {
    const int up_one = openat(here, "..", O_DIRECTORY | O_CLOEXEC);
    close(here);
    here = up_one;
    ASSERT_EQ(unlinkat(here, level.c_str(), AT_REMOVEDIR), 0);
  }
  close(here);
}

// procfs mounted a second time, as anyone may in namespaces of their own: the process's
// descriptors under that mount reach the same placeholder, and are not found either.
TEST(ClosedDescriptors, ASecondMountOfProcfsReachesNoPlaceholder) {
  if (!kStandardDescriptorsCanStartClosed) GTEST_SKIP() << kWhyNoClosedStandardDescriptor;
  Files f;
  const std::string proc = f.dir + "/proc";
  ASSERT_EQ(mkdir(proc.c_str(), 0700), 0);
  RunOptions o;
  o.program = "/usr/bin/unshare";
  o.new_session = true;
  o.arguments = {"-Urmpf", "--mount-proc=" + proc, "/bin/true"};
  if (access(o.program.c_str(), X_OK) != 0 || run_program(o).exit_status != 0)
    GTEST_SKIP() << "no namespaces of one's own here (unshare -Urmpf refused)";
  o.arguments = {"-Urmpf", "--mount-proc=" + proc, "/bin/sh",
                 "-c",     "exec \"$0\" >&-",      JDCONVERT_PROGRAM};
  o.input = "2000\n";
  for (const char* name : {"/self/fd/1", "/thread-self/fd/1"}) {
    SCOPED_TRACE(name);
    o.environment = {{"FOR_PRINT", proc + name}, {"FOR_DIAGNOSTIC_LOG_FILE", f.log}};
    EXPECT_TRUE(was_not_found(run_program(o), f, proc + name));
  }
}

// A link that another process switches between a file and /dev/stdout while the program opens
// it: each run writes the whole dialogue into the file or finds no file, and never writes
// the dialogue into the placeholder, away from every file.
TEST(ClosedDescriptors, ANameThatChangesWhileItIsOpenedNeverReachesThePlaceholder) {
  if (!kStandardDescriptorsCanStartClosed) GTEST_SKIP() << kWhyNoClosedStandardDescriptor;
  Files f;
  const std::string name = f.dir + "/name", spare = f.dir + "/spare";
  ASSERT_EQ(symlink(f.out.c_str(), name.c_str()), 0);
  std::atomic<bool> switching{true};
  std::thread switcher([&] {
    for (int i = 0; switching.load(); ++i) {
      const char* target = i % 2 == 0 ? "/dev/stdout" : f.out.c_str();
      if (symlink(target, spare.c_str()) == 0) rename(spare.c_str(), name.c_str());
    }
  });
  const Conversation c = one_conversion();
  int written = 0, not_found = 0;
  for (int run = 0; run < 150; ++run) {
    write_file(f.out, "");
    RunResult r = run_with_closed(">&-", {{"FOR_PRINT", name}}, f.dir, c.input());
    if (r.exit_status == 29) {
      ++not_found;
      continue;
    }
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read_file(f.out), c.output()) << "run " << run;
    if (read_file(f.out) != c.output()) break;
    ++written;
  }
  switching = false;
  switcher.join();
  // Both outcomes are met, or the link did not change while the runs opened it.
  EXPECT_GT(written, 0);
  EXPECT_GT(not_found, 0);
}

}  // namespace
}  // namespace jdtest
