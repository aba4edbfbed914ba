// Failures of a unit's statement reported through report_io_failure, and the units' part of the
// end of the run, each in a child process, since a severe report ends the process.
#include "console/report_io_failure.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>

#include "console/unit_table.h"
#include "platform/files/handle.h"
#include "runtime/close_all_units.h"
#include "runtime/exception_report_state.h"
#include "support/child_process.h"
#include "support/run_program.h"
#include "support/test_handles.h"

namespace jd {
namespace {

using platform::StandardStream;
using test::severe_exit_status;
using testing::Child;
using testing::run_in_child;

const std::string kLine24 =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n";

platform::Handle standard(StandardStream stream) { return platform::standard_handle(stream); }

UnitBlock& connected_unit(std::int32_t number, const char* name, platform::Handle handle) {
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
#if defined(_WIN32)
  const int broken_pipe = ERROR_BROKEN_PIPE, no_file = ERROR_FILE_NOT_FOUND;
#else
  const int broken_pipe = EPIPE, no_file = ENOENT;
#endif
  const Case cases[] = {
      {-4, "CONIN$", broken_pipe, Disposition::ReleaseStatement, condition::kEndOfFile,
       test::system_line(broken_pipe, "Broken pipe") + kLine24},
      {-1, "/tmp/some/file", no_file, Disposition::DiscardUnit, condition::kFileNotFound,
       test::system_line(no_file, "No such file or directory") +
           "forrtl: severe (29): file not found, unit -1, file /tmp/some/file\r\r\n"},
  };
  for (const Case& k : cases) {
    Child c = run_in_child({{"FOR_DISABLE_STACK_TRACE", "y"}}, [&] {
      UnitBlock& unit = connected_unit(
          k.unit, k.name, standard(k.unit == -4 ? StandardStream::Input : StandardStream::Output));
      unit.last_system_error = static_cast<std::uint32_t>(k.error);
      report_io_failure(k.disposition, k.condition, unit);
    });
    EXPECT_EQ(c.exit_status, severe_exit_status(condition_number(k.condition)));
    EXPECT_EQ(c.err, k.expected);
  }
}

TEST(IoFailure, UnitWithoutANameAndNoUnitBlock) {
  Child unnamed = run_in_child({}, [] {
    UnitBlock& unit = connected_unit(-1, "", standard(StandardStream::Output));
    report_io_failure(Disposition::ReleaseStatement, condition::kWriteError, unit);
  });
  EXPECT_EQ(unnamed.exit_status, severe_exit_status(38));
  EXPECT_EQ(unnamed.err,
            "forrtl: severe (38): error during write, unit -1, file \"Unknown\"\r\r\n");

  Child no_block = run_in_child({}, [] { report_failure_without_unit(condition::kNoMemory, -4); });
  EXPECT_EQ(no_block.exit_status, severe_exit_status(41));
  EXPECT_EQ(no_block.err, "forrtl: severe (41): insufficient virtual memory\r\r\n");
  Child recursive =
      run_in_child({}, [] { report_failure_without_unit(condition::kRecursiveIo, -1); });
  EXPECT_EQ(recursive.err,
            "forrtl: severe (40): recursive I/O operation, unit -1, file unknown\r\r\n");
}

// In debugger mode the report returns, so what each disposition did to the unit can be seen.
TEST(IoFailure, Dispositions) {
  std::string path = test::path_in(jdtest::make_temporary_directory(), "named");
#if defined(_WIN32)
  const int failed_read = ERROR_GEN_FAILURE;
#else
  const int failed_read = EIO;
#endif
  jdtest::write_file(path, "");
  Child c = run_in_child({{"FOR_DISABLE_DIAGNOSTIC_DISPLAY", "y"}}, [&] {
    create_exception_report_state();
    exception_report_state()->keep_running = true;
    const platform::Handle named = test::open_existing(path);

    UnitBlock& held = connected_unit(-4, "CONIN$", standard(StandardStream::Input));
    held.last_system_error = failed_read;
    bool ok = report_io_failure(Disposition::ReleaseStatement, condition::kReadError, held) == 39 &&
              !held.in_use && held.file_name == "CONIN$" && held.last_system_error == 0 &&
              held.connected;

    UnitBlock& by_name = connected_unit(-1, path.c_str(), named);
    by_name.opened_by_name = true;
    by_name.output.buffer.assign(8192, ' ');
    ok = ok && report_io_failure(Disposition::DiscardUnit, condition::kWriteError, by_name) == 38 &&
         by_name.number == -1 && by_name.file_name.empty() &&
         by_name.output.buffer.capacity() == 0 && by_name.handle == platform::kNoHandle &&
         !test::is_open(named);

    const platform::Handle output = standard(StandardStream::Output);
    UnitBlock& on_standard = connected_unit(-1, "CONOUT$", output);
    on_standard.opened_by_name = true;  // even so, a standard handle is never closed
    ok = ok &&
         report_io_failure(Disposition::DiscardUnit, condition::kWriteError, on_standard) == 38 &&
         test::is_open(output);

    UnitBlock& left = connected_unit(-4, "CONIN$", standard(StandardStream::Input));
    ok = ok && report_io_failure(Disposition::Nothing, condition::kSyntaxError, left) == 59 &&
         left.in_use && left.connected;
    if (!ok) _exit(1);  // a child that returns ends with status 0
  });
  EXPECT_EQ(c.exit_status, 0);
  EXPECT_EQ(c.err, test::system_line(failed_read, "Input/output error"));
}

// An output unit on the standard error that owes a line end gets it before the report; one
// elsewhere is left alone.
TEST(IoFailure, OwedLineEndOnTheStandardError) {
  struct Case {
    const char* what;
    StandardStream output_on;
    std::string expected;
  } cases[] = {
      {"on the standard error", StandardStream::Error, "\n" + kLine24},
      {"on the standard output", StandardStream::Output, kLine24},
  };
  for (const Case& k : cases) {
    Child c = run_in_child({{"FOR_DISABLE_STACK_TRACE", "y"}}, [&] {
      UnitBlock& owing = connected_unit(-1, "ERR", standard(k.output_on));
      owing.owed_line_end = true;
      owing.in_use = false;
      report_io_failure(Disposition::ReleaseStatement, condition::kEndOfFile,
                        connected_unit(-4, "CONIN$", standard(StandardStream::Input)));
    });
    EXPECT_EQ(c.exit_status, severe_exit_status(24)) << k.what;
    EXPECT_EQ(c.err, k.expected) << k.what;
  }
}

// The standard error cannot take the owed line end (nor the system's text about that): the
// report is still the unit's, and the run ends with its condition, not with a write error.
TEST(IoFailure, OwedLineEndOnAStandardErrorThatFails) {
  Child c = run_in_child({{"FOR_DISABLE_STACK_TRACE", "y"}}, [] {
    // Kept to the end of the process, which ends inside the report.
    auto* device = new test::RefusingDevice;
    const test::Handle refusing = device->write_end();
    device->refuse();
    if (refusing == platform::kNoHandle) _exit(99);
    auto* err = new test::AsStandardStream(StandardStream::Error, refusing);
    UnitBlock& owing = connected_unit(-1, "ERR", err->handle());
    owing.owed_line_end = true;
    owing.in_use = false;
    report_io_failure(Disposition::ReleaseStatement, condition::kEndOfFile,
                      connected_unit(-4, "CONIN$", standard(StandardStream::Input)));
  });
  EXPECT_EQ(c.exit_status, severe_exit_status(24));
  EXPECT_EQ(c.err, "");
}

TEST(CloseAllUnits, ClosesEveryConnectedUnitOnce) {
  const std::string path = test::path_in(jdtest::make_temporary_directory(), "out");
  jdtest::write_file(path, "");
  Child c = run_in_child({}, [&] {
    create_exception_report_state();
    UnitBlock& output = connected_unit(-1, "CONOUT$", test::open_existing(path));
    output.output.buffer.assign(8192, ' ');
    output.output.buffered = true;
    std::string collected = " record\r\n";
    std::copy(collected.begin(), collected.end(), output.output.buffer.begin());
    output.output.collected_length = collected.size();
    connected_unit(-4, "CONIN$", standard(StandardStream::Input));
    close_all_units(0);
    bool ok = !units_connected() && exception_report_state() == nullptr &&
              !find_unit(-1)->connected && !find_unit(-4)->connected;
    forget_units_connected();
    close_all_units(0);  // finds nothing to do
    if (!ok) _exit(1);   // a child that returns ends with status 0
  });
  EXPECT_EQ(jdtest::read_file(path), " record\r\n");
  EXPECT_EQ(c.exit_status, 0);
  EXPECT_EQ(c.err, "");
}

// Read-ahead that cannot go back into a standard input pipe: condition 28 with the unit's
// number and name and no system-message line; the units after it stay open.
TEST(CloseAllUnits, CloseErrorEndsTheProcess) {
  const std::string path = test::path_in(jdtest::make_temporary_directory(), "out");
  jdtest::write_file(path, "");
  test::Handle writer = platform::kNoHandle;
  const test::Handle pipe = test::pipe_that_would_wait("", &writer);
  Child c = run_in_child({{"FOR_DISABLE_STACK_TRACE", "y"}}, [&] {
    test::AsStandardInput redirected(pipe);
    UnitBlock& input = connected_unit(-4, "CONIN$", redirected.handle());
    input.input.read_ahead_count = 5;
    UnitBlock& output = connected_unit(-1, "CONOUT$", test::open_existing(path));
    output.output.buffer.assign(8192, 'x');
    output.output.buffered = true;
    output.output.collected_length = 3;
    close_all_units(0);
  });
  EXPECT_EQ(jdtest::read_file(path), "");  // the output unit's records were never written
  EXPECT_EQ(c.exit_status, severe_exit_status(28));
  EXPECT_EQ(c.err, "forrtl: severe (28): CLOSE error, unit -4, file CONIN$\r\r\n");
  test::close_handle(pipe);
  test::close_handle(writer);
}

}  // namespace
}  // namespace jd
