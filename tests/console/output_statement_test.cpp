#include "console/output_statement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/close_unit.h"
#include "console/unit_table.h"
#include "platform/files/handle.h"
#include "runtime/close_all_units.h"
#include "support/run_program.h"
#include "support/test_handles.h"

namespace jd {
namespace {

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test starts with no unit and only the variables it sets.
class OutputStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_all_units();
    test::unset_environment("FOR_PRINT");
    test::unset_environment("FORT_BUFFERED");
    directory_ = jdtest::make_temporary_directory();
  }
  void TearDown() override {
    if (UnitBlock* unit = find_unit(kDefaultOutputUnit)) close_unit(*unit);
    forget_all_units();
    test::unset_environment("FOR_PRINT");
    test::unset_environment("FORT_BUFFERED");
  }
  std::string print_to(const std::string& name) {
    std::string path = test::path_in(directory_, name);
    test::set_environment("FOR_PRINT", path);
    return path;
  }
  static void write_line(const std::string& text) {
    OutputContext context;
    write_free_form(context, kDefaultOutputUnit, OutputItem::of_text(text), false);
  }

  std::string directory_;
};

TEST_F(OutputStatement, TheResultLineIsOneRecordWrittenWhenTheStatementEnds) {
  std::string path = print_to("out.txt");
  OutputContext context;
  // The final true announces another item, so the record stays open and the unit stays in use
  // after the call.
  write_free_form(context, kDefaultOutputUnit, OutputItem::of_text("Giorno giuliano numero:"),
                  true);
  UnitBlock* unit = find_unit(kDefaultOutputUnit);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->in_use);
  EXPECT_TRUE(unit->connected);
  EXPECT_TRUE(units_connected());
  EXPECT_EQ(unit->file_name, path);
  // The file already exists because the unit is connected, but it is empty because the record has
  // not ended.
  EXPECT_EQ(jdtest::read_file(path), "");
  write_next_item(context, OutputItem::of_double(2454122.0), false);
  EXPECT_FALSE(unit->in_use);
  // The number takes 24 characters directly after the text: 3 blanks, 16 for the digits and the
  // point, and 5 blanks.
  EXPECT_EQ(jdtest::read_file(path), " Giorno giuliano numero:   2454122.00000000     \r\n");
  write_line("Arrivederci");
  EXPECT_EQ(jdtest::read_file(path),
            " Giorno giuliano numero:   2454122.00000000     \r\n Arrivederci\r\n");
}

TEST_F(OutputStatement, FortBufferedKeepsRecordsUntilTheUnitIsClosed) {
  const struct {
    const char* value;
    bool buffered;
  } cases[] = {{"yes", true}, {"T", true}, {"1", true}, {"0", false}, {"no", false}, {"", false}};
  for (const auto& c : cases) {
    forget_all_units();
    std::string path = print_to(std::string("buffered-") + c.value);
    test::set_environment("FORT_BUFFERED", c.value);
    write_line("uno");
    write_line("due");
    EXPECT_EQ(jdtest::read_file(path), c.buffered ? "" : " uno\r\n due\r\n") << c.value;
    ASSERT_EQ(close_unit(*find_unit(kDefaultOutputUnit)), kNoCondition);
    EXPECT_EQ(jdtest::read_file(path), " uno\r\n due\r\n") << c.value;
  }
}

TEST_F(OutputStatement, WithoutForPrintTheUnitIsTheStandardOutput) {
  // An empty statement on the standard output: a blank and the line end reach it.
  std::string path = test::path_in(directory_, "stdout.txt");
  jdtest::write_file(path, "old contents beyond the first record");
  const test::Handle file = test::open_existing(path);
  ASSERT_NE(file, platform::kNoHandle);
  std::string name;
  bool by_name = false;
  {
    test::AsStandardStream redirected(platform::StandardStream::Output, file);
    write_line("");
    UnitBlock* unit = find_unit(kDefaultOutputUnit);
    name = unit ? unit->file_name : "";
    by_name = unit && unit->opened_by_name;
  }
  test::close_handle(file);
  EXPECT_EQ(name, "CONOUT$");
  EXPECT_FALSE(by_name);
  EXPECT_EQ(jdtest::read_file(path), " \r\n");  // a disk file is cut after the first record
}

// A failing statement reports and ends the process with the condition's number.
TEST_F(OutputStatement, FailuresEndTheRunWithTheirReport) {
  const std::string dir = directory_;
  std::string long_name = test::path_in(dir, "");
  while (long_name.size() < 300) long_name += test::path_in("d", "");
  long_name += "f";
  const struct {
    const char* what;
    std::string for_print;
    int status;
    std::string report;
    std::string system_line;  // empty: the report has none
  } cases[] = {
#if defined(_WIN32)
    // A folder cannot be opened as a file, not even for reading alone.
    {"a directory", dir, 9, "permission to access file denied, unit -1, file " + dir, ""},
#else
    {"a full device", "/dev/full", 38, "error during write, unit -1, file /dev/full",
     "forrtl: No space left on device\r\r\n"},
    {"a directory", dir, 30, "open failure, unit -1, file " + dir, "forrtl: Is a directory\r\r\n"},
#endif
    {"a missing directory", test::path_in(dir, "missing/out.txt"), 29,
     "file not found, unit -1, file " + test::path_in(dir, "missing/out.txt"), ""},
    {"a name of more than 256 characters: the unit keeps 256 of them", long_name, 43,
     "file name specification error, unit -1, file " + long_name.substr(0, 256), ""},
  };
  for (const auto& c : cases) {
    auto matcher =
        c.system_line.empty()
            ? ::testing::Matcher<const std::string&>(AllOf(
                  HasSubstr(test::as_seen_by_death_test(
                      "forrtl: severe (" + std::to_string(c.status) + "): " + c.report + "\r\r\n")),
                  Not(HasSubstr("forrtl: No")), Not(HasSubstr("forrtl: Is")),
                  Not(HasSubstr("forrtl: The"))))
            : ::testing::Matcher<const std::string&>(HasSubstr(test::as_seen_by_death_test(
                  c.system_line + "forrtl: severe (" + std::to_string(c.status) + "): " + c.report +
                  "\r\r\n")));
    EXPECT_EXIT(
        {
          test::set_environment("FOR_PRINT", c.for_print);
          write_line("mai");
        },
        ExitedWithCode(test::severe_exit_status(c.status)), matcher)
        << c.what;
  }
}

TEST_F(OutputStatement, AReadOnlyUnitRefusesItsFirstStatementBeforeWriting) {
  std::string path = test::path_in(directory_, "locked.txt");
  jdtest::write_file(path, "kept");
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  bool root = false;
#if defined(_WIN32)
  HANDLE probe = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    GTEST_SKIP() << "the read-only attribute does not refuse writing here (wine, run by root, "
                    "writes a file whatever its mode)";
  }
#else
  root = geteuid() == 0;
  if (root) path = "/sys/devices/system/cpu/online";  // refuses writing even to root
#endif
  EXPECT_EXIT(
      {
        test::set_environment("FOR_PRINT", path);
        write_line("mai");
      },
      ExitedWithCode(test::severe_exit_status(47)),
      AllOf(HasSubstr(test::as_seen_by_death_test(
                "forrtl: severe (47): write to READONLY file, unit -1, file " + path + "\r\r\n")),
            Not(HasSubstr("forrtl: Permission")), Not(HasSubstr("forrtl: Access"))));
  if (!root) {
    EXPECT_EQ(jdtest::read_file(path), "kept");
  }
}

TEST_F(OutputStatement, AStatementWhileAnotherIsOpenIsARecursiveOperation) {
  print_to("out.txt");
  EXPECT_EXIT(
      {
        OutputContext open;
        write_free_form(open, kDefaultOutputUnit, OutputItem::of_text("aperto"), true);
        write_line("secondo");
      },
      ExitedWithCode(test::severe_exit_status(40)),
      HasSubstr(test::as_seen_by_death_test(
          "forrtl: severe (40): recursive I/O operation, unit -1, file unknown\r\r\n")));
}

// A process without a controlling terminal is made with POSIX's sessions.
#if !defined(_WIN32)
TEST_F(OutputStatement, AClosedStandardOutputWithoutATerminalIsNoSuchDevice) {
  EXPECT_EXIT(
      {
        setsid();  // no controlling terminal: /dev/tty answers ENXIO
        close(1);
        platform::reserve_standard_descriptors();  // as start-up finds it
        write_line("mai");
      },
      ExitedWithCode(42),
      AllOf(HasSubstr("forrtl: severe (42): no such device, unit -1, file CONOUT$\r\r\n"),
            Not(HasSubstr("forrtl: No such"))));
}
#endif

}  // namespace
}  // namespace jd
