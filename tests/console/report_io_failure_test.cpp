// Failures of a unit's statement reported through report_io_failure, and the units' part of the
// end of the run, each in a child process, since a severe report ends the process.
#include "console/report_io_failure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/unit_table.h"
#include "runtime/close_all_units.h"
#include "runtime/exception_report_state.h"
#include "support/child_process.h"
#include "support/run_program.h"

namespace jd {
namespace {

using testing::Child;
using testing::run_in_child;

const std::string kLine24 =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n";

UnitBlock& connected_unit(std::int32_t number, const char* name, int handle) {
  UnitBlock& unit = *obtain_unit(number);
  unit.file_name = name;
  unit.handle = handle;
  unit.connected = true;
  unit.in_use = true;
  note_unit_connected(unit);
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
    if (!ok) _exit(1);  // a child that returns ends with status 0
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

// The standard error cannot take the owed line end (nor the system's text about that): the
// report is still the unit's, and the run ends with its condition, not with a write error.
TEST(IoFailure, OwedLineEndOnAStandardErrorThatFails) {
  Child c = run_in_child({{"FOR_DISABLE_STACK_TRACE", "y"}}, [] {
    if (dup2(open("/dev/full", O_WRONLY), 2) != 2) _exit(99);
    UnitBlock& owing = connected_unit(-1, "ERR", 2);
    owing.owed_line_end = true;
    owing.in_use = false;
    report_io_failure(Disposition::ReleaseStatement, condition::kEndOfFile,
                      connected_unit(-4, "CONIN$", 0));
  });
  EXPECT_EQ(c.status, 24);
  EXPECT_EQ(c.err, "");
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
    forget_units_connected();
    close_all_units();  // finds nothing to do
    if (!ok) _exit(1);  // a child that returns ends with status 0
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
