// Reports from report_condition, each in a child process, since a severe report ends the
// process.
#include "runtime/report_condition.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <regex>
#include <string>

#include "platform/files/file_io.h"
#include "platform/files/handle.h"
#include "runtime/exception_report_state.h"
#include "support/child_process.h"
#include "support/run_program.h"
#include "support/test_handles.h"

namespace jd {
namespace {

using test::severe_exit_status;
using testing::Child;
using testing::run_in_child;

// The traceback's Image column: the test program's name, without its directories.
#if defined(_WIN32)
const std::string kImage = "runtime_tests.exe";
#else
const std::string kImage = "runtime_tests    ";
#endif

// Two CRs before the LF: the message text already ends in CR LF, and the error stream writes each
// LF as CR LF.
const std::string kLine24 =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n";
// The header's own text ends in a bare LF, so only one CR shows here, unlike in the line above.
const std::string kHeader =
    "Image              PC        Routine            Line        Source             \r\n";
const std::string kCorrelation = "\r\nIncrementally linked image--PC correlation disabled.\r\n";

// The line, then a traceback table whose first frames are this program's own.
void expect_line_and_table(const std::string& err, const std::string& line) {
  ASSERT_EQ(err.rfind(line + kHeader, 0), 0u) << err;
  std::string frames = err.substr(line.size() + kHeader.size());
  std::regex table(
      "([^\r\n]{17}  [0-9A-F]{8,16}  Unknown {10}     Unknown  Unknown\r\n){1,20}"
      "\r\nIncrementally linked image--PC correlation disabled\\.\r\n");
  EXPECT_TRUE(std::regex_match(frames, table)) << err;
  EXPECT_EQ(frames.substr(0, 17), kImage);
}

// Child body shared by many of the tests. It creates the state first, because without it the
// report has no traceback and FOR_GENERATE_DEBUG_EXCEPTION has no effect.
void report_24() {
  create_exception_report_state();
  report_condition(condition::kEndOfFile, {-4, "CONIN$"});
}

TEST(SevereReport, LineTracebackAndTheConditionAsExitStatus) {
  Child c = run_in_child({}, report_24);
  EXPECT_EQ(c.exit_status, severe_exit_status(24));
  expect_line_and_table(c.err, kLine24);

  Child flaw = run_in_child({}, [] {
    create_exception_report_state();
    report_condition(condition::kDivisionFlaw);
  });
  EXPECT_EQ(flaw.exit_status, severe_exit_status(201));
  expect_line_and_table(flaw.err,
                        "forrtl: severe (201): floating-point division flaw detected, please "
                        "update the processor\r\r\n");
}

TEST(SevereReport, StackTraceSwitch) {
  struct Case {
    const char* value;  // nullptr: unset
    bool traceback;
  };
  for (Case c : {Case{nullptr, true}, Case{"0", true}, Case{"no", true}, Case{"", true},
                 Case{"true", false}, Case{"Yes", false}, Case{"2", false}}) {
    std::map<std::string, std::string> env;
    if (c.value) env["FOR_DISABLE_STACK_TRACE"] = c.value;
    Child child = run_in_child(env, report_24);
    EXPECT_EQ(child.exit_status, severe_exit_status(24));
    if (c.traceback)
      expect_line_and_table(child.err, kLine24);
    else
      EXPECT_EQ(child.err, kLine24) << c.value;
  }
}

TEST(SevereReport, NoTracebackWithoutExceptionReportState) {
  Child c = run_in_child({}, [] { report_condition(condition::kEndOfFile, {-4, "CONIN$"}); });
  EXPECT_EQ(c.exit_status, severe_exit_status(24));
  EXPECT_EQ(c.err, kLine24);
}

TEST(SevereReport, VerboseTraceback) {
  Child c = run_in_child({{"FOR_ENABLE_VERBOSE_STACK_TRACE", "T"}}, report_24);
  EXPECT_EQ(c.exit_status, severe_exit_status(24));
  ASSERT_EQ(
      c.err.rfind(kLine24 +
                      "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n\r\n"
                      "\r\n\r\n--------- Frame # 0 ---------------------------------------\r\n\r\n"
                      "Image:         ",
                  0),
      0u)
      << c.err;
  EXPECT_EQ(c.err.find("Hex Dump"), std::string::npos);  // no exception is being reported
  EXPECT_EQ(c.err.substr(c.err.size() - kCorrelation.size()), kCorrelation);
}

TEST(SevereReport, AbnormalEndUnderTheDumpFlags) {
  for (const char* flag : {"mulqa_dump_flag", "vexlor_dump_flag", "MULQA_DUMP_FLAG"}) {
    for (const char* value : {"y", "1", "0", "no", ""}) {
      bool on = value[0] == 'y' || value[0] == '1';
      Child c = run_in_child({{flag, value}, {"FOR_DISABLE_STACK_TRACE", "y"}}, report_24);
      EXPECT_EQ(c.exit_status, on ? 3 : severe_exit_status(24)) << flag << "=" << value;
      EXPECT_EQ(c.err, on ? kLine24 + "\r\nabnormal program termination\r\n" : kLine24) << flag;
    }
  }
}

// With no debugger to take it, the break ends the process by its signal once the report and
// the end-of-run work are done; on Windows with the breakpoint's exception code as its status.
TEST(SevereReport, DebuggerBreakUnderDebuggerMode) {
  Child c = run_in_child({{"FOR__IS_DEBUGGER_PRESENT", "yes"}, {"FOR_DISABLE_STACK_TRACE", "1"}},
                         report_24);
#if defined(_WIN32)
  EXPECT_EQ(static_cast<std::uint32_t>(c.exit_status), 0x80000003u);  // EXCEPTION_BREAKPOINT
#else
  EXPECT_EQ(c.signal, SIGTRAP);
#endif
  EXPECT_EQ(c.err, kLine24);
}

// Outside the guarded region nobody turns the raised exception into a report: the process
// ends with the exception's code (0xC0000025, of which POSIX keeps 8 bits), and nothing is
// written for the condition.
TEST(SevereReport, GenerateDebugExceptionRaisesInsteadOfReporting) {
  Child raised = run_in_child({{"FOR_GENERATE_DEBUG_EXCEPTION", "t"}}, report_24);
#if defined(_WIN32)
  EXPECT_EQ(static_cast<std::uint32_t>(raised.exit_status), 0xC0000025u);
#else
  EXPECT_EQ(raised.exit_status, 0x25);
#endif
  EXPECT_EQ(raised.err, "");

  // Not for condition 169 itself, nor without ExceptionReportState, nor when the report must
  // keep running.
  Child itself =
      run_in_child({{"FOR_GENERATE_DEBUG_EXCEPTION", "t"}, {"FOR_DISABLE_STACK_TRACE", "t"}}, [] {
        create_exception_report_state();
        report_condition(condition::kNoncontinuable);
      });
  EXPECT_EQ(itself.exit_status, severe_exit_status(169));
  EXPECT_EQ(itself.err, "forrtl: severe (169): Program Exception - noncontinuable exception\r\r\n");
  Child stateless = run_in_child({{"FOR_GENERATE_DEBUG_EXCEPTION", "t"}}, [] {
    report_condition(condition::kEndOfFile, {-4, "CONIN$"});
  });
  EXPECT_EQ(stateless.exit_status, severe_exit_status(24));
  EXPECT_EQ(stateless.err, kLine24);
  Child off = run_in_child(
      {{"FOR_GENERATE_DEBUG_EXCEPTION", "0"}, {"FOR_DISABLE_STACK_TRACE", "t"}}, report_24);
  EXPECT_EQ(off.exit_status, severe_exit_status(24));
  EXPECT_EQ(off.err, kLine24);
}

// In debugger mode the program-exception handler sets keep-running: the severe report comes
// back to its caller, with its traceback, and the process goes on.
TEST(SevereReport, KeepRunningReturnsToTheCaller) {
  Child c = run_in_child({{"FOR_GENERATE_DEBUG_EXCEPTION", "t"}}, [] {
    create_exception_report_state();
    exception_report_state()->keep_running = true;
    report_condition(condition::kEndOfFile, {-4, "CONIN$"});
    const platform::Handle err = platform::standard_handle(platform::StandardStream::Error);
    if (!platform::write_all(err, "returned\n", 9).ok) _exit(8);
    _exit(7);
  });
  EXPECT_EQ(c.exit_status, 7);
  ASSERT_GT(c.err.size(), 9u);
  EXPECT_EQ(c.err.substr(c.err.size() - 9), "returned\n");
  expect_line_and_table(c.err.substr(0, c.err.size() - 9), kLine24);
}

TEST(ErrorReport, ReturnsWithATracebackOnlyWhenKeepRunningIsSet) {
  const std::string line = "forrtl: error (200): program aborting due to control-C event\r\r\n";
  Child plain = run_in_child({}, [] {
    create_exception_report_state();
    report_condition(condition::kConsoleEvent, {"control-C"});
    _exit(9);
  });
  EXPECT_EQ(plain.exit_status, 9);
  EXPECT_EQ(plain.err, line);

  Child traced = run_in_child({}, [] {
    create_exception_report_state();
    exception_report_state()->keep_running = true;
    report_condition(make_condition(Severity::Error, 73));
    _exit(9);
  });
  EXPECT_EQ(traced.exit_status, 9);
  expect_line_and_table(traced.err, "forrtl: error (73): floating divide by zero\r\r\n");

  // The flag is the main thread's, set while it reports such an exception: a console event
  // reported meanwhile still has its line alone.
  Child event = run_in_child({}, [] {
    create_exception_report_state();
    exception_report_state()->keep_running = true;
    report_condition(condition::kConsoleEvent, {"control-C"});
    _exit(9);
  });
  EXPECT_EQ(event.exit_status, 9);
  EXPECT_EQ(event.err, line);
}

TEST(ErrorReport, SeveritiesNoneAndInfoReturnToo) {
  Child c = run_in_child({}, [] {
    report_condition(make_condition(Severity::None, 1));
    report_condition(make_condition(Severity::Info, 2), {5});
    _exit(9);
  });
  EXPECT_EQ(c.exit_status, 9);
  EXPECT_EQ(c.err, "forrtl (1): Message not found\r\nforrtl: info (2): Message not found\r\n");
}

}  // namespace
}  // namespace jd
