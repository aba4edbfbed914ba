// The default input unit connected on its first use, and input statements that report
// their failures and end the run.
#include "console/input_statement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "console/connect_default_input.h"
#include "console/read_record.h"
#include "console/unit_table.h"
#include "input_fixture.h"
#include "platform/files/handle.h"
#include "runtime/close_all_units.h"

namespace jd {
namespace {

namespace fs = std::filesystem;

// Sets FOR_READ (or takes it away) for one test, in a fresh unit table.
class DefaultInput : public ::testing::Test {
 protected:
  // Units live in a table shared by the tests, so a connection left by an earlier one has to go
  // first. The old FOR_READ is copied into a string before unsetenv, after which the pointer from
  // getenv may no longer be valid.
  void SetUp() override {
    forget_all_units();
    if (const char* old = std::getenv("FOR_READ")) saved_ = old;
    unsetenv("FOR_READ");
    // The process number keeps test processes that run at the same time out of each other's files.
    directory_ = fs::temp_directory_path() / ("jdconvert-input-" + std::to_string(getpid()));
    fs::create_directories(directory_);
  }
  void TearDown() override {
    forget_all_units();
    // A variable that was not set before is removed again, which is not the same as setting it to
    // an empty value.
    if (saved_) {
      setenv("FOR_READ", saved_->c_str(), 1);
    } else {
      unsetenv("FOR_READ");
    }
    fs::remove_all(directory_);
  }
  static void set_for_read(const std::string& value) { setenv("FOR_READ", value.c_str(), 1); }
  // Looks the unit up on each call, so no reference is kept across forget_all_units.
  UnitBlock& unit() { return *obtain_unit(kDefaultInputUnit); }

  fs::path directory_;

 private:
  std::optional<std::string> saved_;
};

TEST_F(DefaultInput, WithoutForReadIsTheStandardInputNamedConin) {
  ASSERT_EQ(connect_default_input(unit()), kNoCondition);
  EXPECT_EQ(unit().handle, 0);
  EXPECT_EQ(unit().file_name, "CONIN$");
  EXPECT_FALSE(unit().opened_by_name);
  EXPECT_TRUE(unit().connected);
  EXPECT_TRUE(units_connected());
  EXPECT_EQ(unit().record_kind, RecordKind::LfStream);
  EXPECT_EQ(unit().input.record.size(), 8192u);
  EXPECT_EQ(unit().input.read_ahead_count, 0u);
}

TEST_F(DefaultInput, ForReadNamingAMissingFileCreatesItEmpty) {
  const fs::path file = directory_ / "answers.txt";
  // The blanks around the path must not become part of the file name.
  set_for_read("  " + file.string() + std::string("  \0", 3));
  ASSERT_EQ(connect_default_input(unit()), kNoCondition);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(unit().file_name, file.string());
  EXPECT_TRUE(unit().opened_by_name);
  EXPECT_EQ(read_record(unit()), condition::kEndOfFile);
}

TEST_F(DefaultInput, ForReadNamingDevices) {
  struct Case {
    const char* value;
    const char* file_name;
    bool standard_input;
  };
  // A device name keeps the case it was given in, and nul.txt is taken as the device nul, without
  // its extension. The console names use descriptor 0, whereas nul is opened by name and is at its
  // end at once.
  const Case cases[] = {
      {"CONIN$", "CONIN$", true}, {"conin$", "conin$", true}, {"nul.txt", "nul", false}};
  for (const Case& c : cases) {
    // The row before has left the unit connected, so each row starts from an empty table.
    forget_all_units();
    set_for_read(c.value);
    ASSERT_EQ(connect_default_input(unit()), kNoCondition) << c.value;
    EXPECT_EQ(unit().file_name, c.file_name);
    EXPECT_EQ(unit().handle == 0, c.standard_input) << c.value;
    EXPECT_EQ(unit().opened_by_name, !c.standard_input) << c.value;
    if (!c.standard_input) {
      EXPECT_EQ(read_record(unit()), condition::kEndOfFile) << c.value;
    }
  }
}

TEST_F(DefaultInput, AFailedOpenGivesItsConditionAndTheFullPath) {
  // The directory is never created, so the open cannot make the file as it does for a missing name
  // in an existing directory.
  const fs::path file = directory_ / "missing" / "answers.txt";
  set_for_read(file.string());
  EXPECT_EQ(connect_default_input(unit()), condition::kFileNotFound);
  EXPECT_EQ(unit().file_name, file.string());
  EXPECT_FALSE(unit().connected);
}

// Without a standard input the console is opened by name: the process's terminal, or
// no such device when it has none.
[[noreturn]] void connect_without_standard_input() {
  // Runs in the child process that EXPECT_EXIT starts, so the test process keeps its own standard
  // input.
  close(0);
  platform::reserve_standard_descriptors();  // as start-up finds it
  UnitBlock& unit = *obtain_unit(kDefaultInputUnit);
  RuntimeCondition got = connect_default_input(unit);
  bool named = unit.file_name == "CONIN$";
  bool as_expected = got == kNoCondition
                         ? named && unit.opened_by_name && unit.handle != platform::kNoHandle
                         : named && got == condition::kNoSuchDevice;
  // The exit status carries the verdict, since a failed expectation in the child would not reach
  // the parent.
  _exit(as_expected ? 0 : 1);
}

TEST_F(DefaultInput, WithoutStandardInputTheConsoleIsOpenedByName) {
  EXPECT_EXIT(connect_without_standard_input(), ::testing::ExitedWithCode(0), "");
}

TEST_F(DefaultInput, StatementsTakeOneLineEachAndLeaveTheUnitFree) {
  const fs::path file = directory_ / "answers.txt";
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The 99 tells the two behaviours apart: the first statement takes 12 and drops the rest of its
  // line, so the second must read 34.
  std::fputs("12 99\r\n34\r\n", f);
  std::fclose(f);
  set_for_read(file.string());

  InputContext context;
  std::int32_t first = 0, second = 0;
  read_free_form(context, kDefaultInputUnit, InputItem::of(first));
  EXPECT_EQ(context.unit, find_unit(kDefaultInputUnit));
  // The second statement gets a fresh context, with nothing carried over from the first.
  context = InputContext{};
  read_free_form(context, kDefaultInputUnit, InputItem::of(second));
  EXPECT_EQ(first, 12);
  EXPECT_EQ(second, 34);
  EXPECT_FALSE(unit().in_use);
}

using DefaultInputDeathTest = DefaultInput;

// Body of the death tests, run in a child process. The read has to end the run with the condition
// number as exit status; if it returned, EXPECT_EXIT would fail.
void read_an_integer() {
  InputContext context;
  std::int32_t year = 0;
  read_free_form(context, kDefaultInputUnit, InputItem::of(year));
}

TEST_F(DefaultInputDeathTest, TheEndOfAnEmptyFileIsReportedWithItsFullPath) {
  const fs::path file = directory_ / "empty.txt";
  // The file does not exist yet: connecting creates it empty, so the first read meets its end.
  set_for_read(file.string());
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(24),
              "forrtl: severe \\(24\\): end-of-file during read, unit -4, file " + file.string());
}

TEST_F(DefaultInputDeathTest, AFailedConnectionIsReportedWithItsCondition) {
  const fs::path file = directory_ / "missing" / "answers.txt";
  set_for_read(file.string());
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(29),
              "forrtl: severe \\(29\\): file not found, unit -4, file " + file.string());
}

TEST_F(DefaultInputDeathTest, AUnitInUseIsARecursiveStatementOfAnUnknownFile) {
  // Set by hand to look like a statement still under way. The unit has not been connected, so
  // there is no file name to report.
  unit().in_use = true;
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(40),
              "forrtl: severe \\(40\\): recursive I/O operation, unit -4, file unknown");
}

TEST_F(DefaultInputDeathTest, ASyntaxErrorNamesTheConsole) {
  int fd = test::pipe_holding("abc\r\n");
  // The child inherits this descriptor 0, and the destructor gives the test process its own one
  // back.
  test::AsStandardInput standard(fd);
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(59),
              "forrtl: severe \\(59\\): list-directed I/O syntax error, unit -4, file CONIN\\$");
  close(fd);
}

TEST_F(DefaultInputDeathTest, AStandardInputPipeWhoseWriterHasGoneIsReportedAsABrokenPipe) {
  // With no bytes and no writer left, the first read finds the end at once. The pattern wants the
  // broken pipe message ahead of the end-of-file one.
  int fd = test::pipe_holding("");
  test::AsStandardInput standard(fd);
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(24),
              "forrtl: Broken pipe.*forrtl: severe \\(24\\): end-of-file during read, unit -4, "
              "file CONIN\\$");
  close(fd);
}

}  // namespace
}  // namespace jd
