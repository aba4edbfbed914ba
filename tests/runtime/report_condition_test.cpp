// Reports from report_condition, report_io_failure and close_all_units, each in a child
// process, since a severe report ends the process.
#include "runtime/report_condition.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <string>

#include "child_process.h"
#include "console/unit_table.h"
#include "runtime/close_all_units.h"
#include "runtime/exception_report_state.h"
#include "runtime/report_io_failure.h"
#include "support/run_program.h"

namespace jd {
namespace {

using testing::Child;
using testing::run_in_child;

const std::string kLine24 =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n";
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
  EXPECT_EQ(frames.substr(0, 17), "runtime_tests    ");
}

void report_24() {
  create_exception_report_state();
  report_condition(condition::kEndOfFile, {-4, "CONIN$"});
}

TEST(SevereReport, LineTracebackAndTheConditionAsExitStatus) {
  Child c = run_in_child({}, report_24);
  EXPECT_EQ(c.status, 24);
  expect_line_and_table(c.err, kLine24);

  Child flaw = run_in_child({}, [] {
    create_exception_report_state();
    report_condition(condition::kDivisionFlaw);
  });
  EXPECT_EQ(flaw.status, 201);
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
    EXPECT_EQ(child.status, 24);
    if (c.traceback)
      expect_line_and_table(child.err, kLine24);
    else
      EXPECT_EQ(child.err, kLine24) << c.value;
  }
}

TEST(SevereReport, NoTracebackWithoutExceptionReportState) {
  Child c = run_in_child({}, [] { report_condition(condition::kEndOfFile, {-4, "CONIN$"}); });
  EXPECT_EQ(c.status, 24);
  EXPECT_EQ(c.err, kLine24);
}

TEST(SevereReport, VerboseTraceback) {
  Child c = run_in_child({{"FOR_ENABLE_VERBOSE_STACK_TRACE", "T"}}, report_24);
  EXPECT_EQ(c.status, 24);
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
      EXPECT_EQ(c.status, on ? 3 : 24) << flag << "=" << value;
      EXPECT_EQ(c.err, on ? kLine24 + "\r\nabnormal program termination\r\n" : kLine24) << flag;
    }
  }
}

// With no debugger to take it, the break ends the process by its signal once the report and
// the end-of-run work are done.
TEST(SevereReport, DebuggerBreakUnderDebuggerMode) {
  Child c = run_in_child({{"FOR__IS_DEBUGGER_PRESENT", "yes"}, {"FOR_DISABLE_STACK_TRACE", "1"}},
                         report_24);
  EXPECT_EQ(c.signal, SIGTRAP);
  EXPECT_EQ(c.err, kLine24);
}

// Outside the guarded region nobody turns the raised exception into a report: the process
// ends with the exception's code, and nothing is written for the condition.
TEST(SevereReport, GenerateDebugExceptionRaisesInsteadOfReporting) {
  Child raised = run_in_child({{"FOR_GENERATE_DEBUG_EXCEPTION", "t"}}, report_24);
  EXPECT_EQ(raised.status, 0x25);
  EXPECT_EQ(raised.err, "");

  // Not for condition 169 itself, nor without ExceptionReportState, nor when the report must
  // keep running.
  Child itself =
      run_in_child({{"FOR_GENERATE_DEBUG_EXCEPTION", "t"}, {"FOR_DISABLE_STACK_TRACE", "t"}}, [] {
        create_exception_report_state();
        report_condition(condition::kNoncontinuable);
      });
  EXPECT_EQ(itself.status, 169);
  EXPECT_EQ(itself.err, "forrtl: severe (169): Program Exception - noncontinuable exception\r\r\n");
  Child stateless = run_in_child({{"FOR_GENERATE_DEBUG_EXCEPTION", "t"}}, [] {
    report_condition(condition::kEndOfFile, {-4, "CONIN$"});
  });
  EXPECT_EQ(stateless.status, 24);
  EXPECT_EQ(stateless.err, kLine24);
  Child off = run_in_child(
      {{"FOR_GENERATE_DEBUG_EXCEPTION", "0"}, {"FOR_DISABLE_STACK_TRACE", "t"}}, report_24);
  EXPECT_EQ(off.status, 24);
  EXPECT_EQ(off.err, kLine24);
}

// In debugger mode the program-exception handler sets keep-running: the severe report comes
// back to its caller, with its traceback, and the process goes on.
TEST(SevereReport, KeepRunningReturnsToTheCaller) {
  Child c = run_in_child({{"FOR_GENERATE_DEBUG_EXCEPTION", "t"}}, [] {
    create_exception_report_state();
    exception_report_state()->keep_running = true;
    report_condition(condition::kEndOfFile, {-4, "CONIN$"});
    if (write(2, "returned\n", 9) != 9) _exit(8);
    _exit(7);
  });
  EXPECT_EQ(c.status, 7);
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
  EXPECT_EQ(plain.status, 9);
  EXPECT_EQ(plain.err, line);

  Child traced = run_in_child({}, [] {
    create_exception_report_state();
    exception_report_state()->keep_running = true;
    report_condition(make_condition(Severity::Error, 73));
    _exit(9);
  });
  EXPECT_EQ(traced.status, 9);
  expect_line_and_table(traced.err, "forrtl: error (73): floating divide by zero\r\r\n");
}

TEST(ErrorReport, SeveritiesNoneAndInfoReturnToo) {
  Child c = run_in_child({}, [] {
    report_condition(make_condition(Severity::None, 1));
    report_condition(make_condition(Severity::Info, 2), {5});
    _exit(9);
  });
  EXPECT_EQ(c.status, 9);
  EXPECT_EQ(c.err, "forrtl (1): Message not found\r\nforrtl: info (2): Message not found\r\n");
}

UnitBlock& connected_unit(std::int32_t number, const char* name, int handle) {
  UnitBlock& unit = *obtain_unit(number);
  unit.file_name = name;
  unit.handle = handle;
  unit.connected = true;
  unit.in_use = true;
  set_units_connected(true);
  return unit;
}

// The system's text for the unit's error first, then the report; a disposition that
// discards the unit still reports the name the unit had.
TEST(IoFailure, SystemMessageLineThenTheReport) {
  struct Case {
    std::int32_t unit;
    const char* name;
    int error;
    Disposition disposition;
    RuntimeCondition condition;
    std::string expected;
  };
  const Case cases[] = {
      {-4, "CONIN$", EPIPE, Disposition::ReleaseStatement, condition::kEndOfFile,
       "forrtl: Broken pipe\r\r\n" + kLine24},
      {-1, "/tmp/some/file", ENOENT, Disposition::DiscardUnit, condition::kFileNotFound,
       "forrtl: No such file or directory\r\r\n"
       "forrtl: severe (29): file not found, unit -1, file /tmp/some/file\r\r\n"},
  };
  for (const Case& k : cases) {
    Child c = run_in_child({{"FOR_DISABLE_STACK_TRACE", "y"}}, [&] {
      UnitBlock& unit = connected_unit(k.unit, k.name, k.unit == -4 ? 0 : 1);
      unit.last_system_error = static_cast<std::uint32_t>(k.error);
      report_io_failure(k.disposition, k.condition, unit);
    });
    EXPECT_EQ(c.status, condition_number(k.condition));
    EXPECT_EQ(c.err, k.expected);
  }
}

TEST(IoFailure, UnitWithoutANameAndNoUnitBlock) {
  Child unnamed = run_in_child({}, [] {
    UnitBlock& unit = connected_unit(-1, "", 1);
    report_io_failure(Disposition::ReleaseStatement, condition::kWriteError, unit);
  });
  EXPECT_EQ(unnamed.status, 38);
  EXPECT_EQ(unnamed.err,
            "forrtl: severe (38): error during write, unit -1, file \"Unknown\"\r\r\n");

  Child no_block = run_in_child({}, [] { report_failure_without_unit(condition::kNoMemory, -4); });
  EXPECT_EQ(no_block.status, 41);
  EXPECT_EQ(no_block.err, "forrtl: severe (41): insufficient virtual memory\r\r\n");
  Child recursive =
      run_in_child({}, [] { report_failure_without_unit(condition::kRecursiveIo, -1); });
  EXPECT_EQ(recursive.err,
            "forrtl: severe (40): recursive I/O operation, unit -1, file unknown\r\r\n");
}

// In debugger mode the report returns, so what each disposition did to the unit can be seen.
TEST(IoFailure, Dispositions) {
  std::string path = jdtest::make_temporary_directory() + "/named";
  Child c = run_in_child({{"FOR_DISABLE_DIAGNOSTIC_DISPLAY", "y"}}, [&] {
    create_exception_report_state();
    exception_report_state()->keep_running = true;
    int named = open(path.c_str(), O_RDWR | O_CREAT, 0644);

    UnitBlock& held = connected_unit(-4, "CONIN$", 0);
    held.last_system_error = EIO;
    bool ok = report_io_failure(Disposition::ReleaseStatement, condition::kReadError, held) == 39 &&
              !held.in_use && held.file_name == "CONIN$" && held.last_system_error == 0 &&
              held.connected;

    UnitBlock& by_name = connected_unit(-1, path.c_str(), named);
    by_name.opened_by_name = true;
    by_name.output.buffer.assign(8192, ' ');
    ok = ok && report_io_failure(Disposition::DiscardUnit, condition::kWriteError, by_name) == 38 &&
         by_name.number == -1 && by_name.file_name.empty() &&
         by_name.output.buffer.capacity() == 0 && by_name.handle == -1 &&
         fcntl(named, F_GETFD) == -1;

    UnitBlock& standard = connected_unit(-1, "CONOUT$", 1);
    standard.opened_by_name = true;  // even so, a standard descriptor is never closed
    ok = ok &&
         report_io_failure(Disposition::DiscardUnit, condition::kWriteError, standard) == 38 &&
         fcntl(1, F_GETFD) != -1;

    UnitBlock& left = connected_unit(-4, "CONIN$", 0);
    ok = ok && report_io_failure(Disposition::Nothing, condition::kSyntaxError, left) == 59 &&
         left.in_use && left.connected;
    _exit(ok ? 0 : 1);
  });
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "forrtl: Input/output error\r\r\n");
}

// A unit on the standard error that owes a line end gets it before the report.
TEST(IoFailure, OwedLineEndOnTheStandardError) {
  Child c = run_in_child({{"FOR_DISABLE_STACK_TRACE", "y"}}, [] {
    UnitBlock& owing = connected_unit(-1, "ERR", 2);
    owing.owed_line_end = true;
    owing.in_use = false;
    UnitBlock& other = connected_unit(6, "elsewhere", 1);
    other.owed_line_end = true;  // not on the standard error: left alone
    report_io_failure(Disposition::ReleaseStatement, condition::kEndOfFile,
                      connected_unit(-4, "CONIN$", 0));
  });
  EXPECT_EQ(c.status, 24);
  EXPECT_EQ(c.err, "\n" + kLine24);
}

TEST(CloseAllUnits, ClosesEveryConnectedUnitOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Child c = run_in_child({}, [&] {
    create_exception_report_state();
    UnitBlock& output = connected_unit(-1, "CONOUT$", fds[1]);
    output.output.buffer.assign(8192, ' ');
    output.output.buffered = true;
    std::string collected = " record\r\n";
    std::copy(collected.begin(), collected.end(), output.output.buffer.begin());
    output.output.collected_length = collected.size();
    connected_unit(-4, "CONIN$", 0);
    close_all_units();
    bool ok = !units_connected() && exception_report_state() == nullptr &&
              !find_unit(-1)->connected && !find_unit(-4)->connected;
    set_units_connected(false);
    close_all_units();  // finds nothing to do
    _exit(ok ? 0 : 1);
  });
  close(fds[1]);
  char got[64] = {};
  EXPECT_EQ(read(fds[0], got, sizeof got), 9);
  EXPECT_STREQ(got, " record\r\n");
  close(fds[0]);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "");
}

// Read-ahead that cannot go back into a standard input pipe: condition 28 with the unit's
// number and name and no system-message line; the units after it stay open.
TEST(CloseAllUnits, CloseErrorEndsTheProcess) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  Child c = run_in_child({{"FOR_DISABLE_STACK_TRACE", "y"}}, [&] {
    dup2(in[0], 0);
    UnitBlock& input = connected_unit(-4, "CONIN$", 0);
    input.input.read_ahead_count = 5;
    UnitBlock& output = connected_unit(-1, "CONOUT$", out[1]);
    output.output.buffer.assign(8192, 'x');
    output.output.buffered = true;
    output.output.collected_length = 3;
    close_all_units();
  });
  close(out[1]);
  char got[8];
  EXPECT_EQ(read(out[0], got, sizeof got), 0);  // the output unit's records were never written
  EXPECT_EQ(c.status, 28);
  EXPECT_EQ(c.err, "forrtl: severe (28): CLOSE error, unit -4, file CONIN$\r\r\n");
  for (int fd : {in[0], in[1], out[0]}) close(fd);
}

}  // namespace
}  // namespace jd
