// The default input unit connected on its first use, and input statements that report
// their failures and end the run.
#include "console/input_statement.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "console/close_unit.h"
#include "console/connect_default_input.h"
#include "console/read_record.h"
#include "console/unit_table.h"
#include "input_fixture.h"
#include "platform/files/handle.h"
#include "platform/files/system_error.h"
#include "runtime/close_all_units.h"
#include "support/run_program.h"
#include "support/test_handles.h"

namespace jd {
namespace {

namespace fs = std::filesystem;

// Sets FOR_READ (or takes it away) for one test, in a fresh unit table.
class DefaultInput : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_all_units();
    if (const char* old = std::getenv("FOR_READ")) saved_ = old;
    test::unset_environment("FOR_READ");
    directory_ = jdtest::make_temporary_directory();
  }
  void TearDown() override {
    // A file that FOR_READ opened is closed first: on Windows an open file cannot be removed.
    if (UnitBlock* input = find_unit(kDefaultInputUnit); input && input->connected)
      close_unit(*input);
    forget_all_units();
    if (saved_) {
      test::set_environment("FOR_READ", *saved_);
    } else {
      test::unset_environment("FOR_READ");
    }
    fs::remove_all(directory_);
  }
  static void set_for_read(const std::string& value) { test::set_environment("FOR_READ", value); }
  UnitBlock& unit() { return *obtain_unit(kDefaultInputUnit); }

  fs::path directory_;

 private:
  std::optional<std::string> saved_;
};

TEST_F(DefaultInput, WithoutForReadIsTheStandardInputNamedConin) {
  ASSERT_EQ(connect_default_input(unit()), kNoCondition);
  EXPECT_EQ(unit().handle, platform::standard_handle(platform::StandardStream::Input));
  EXPECT_EQ(unit().file_name, "CONIN$");
  EXPECT_FALSE(unit().opened_by_name);
  EXPECT_TRUE(unit().connected);
  EXPECT_TRUE(units_connected());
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
  const Case cases[] = {
      {"CONIN$", "CONIN$", true}, {"conin$", "conin$", true}, {"nul.txt", "nul", false}};
  for (const Case& c : cases) {
    forget_all_units();
    set_for_read(c.value);
    ASSERT_EQ(connect_default_input(unit()), kNoCondition) << c.value;
    EXPECT_EQ(unit().file_name, c.file_name);
    EXPECT_EQ(unit().handle == platform::standard_handle(platform::StandardStream::Input),
              c.standard_input)
        << c.value;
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
// no such device when it has none (on Windows, a failed open).
[[noreturn]] void connect_without_standard_input() {
#if defined(_WIN32)
  ::SetStdHandle(STD_INPUT_HANDLE, nullptr);
#else
  close(0);
#endif
  platform::reserve_standard_descriptors();  // as start-up finds it
  UnitBlock& unit = *obtain_unit(kDefaultInputUnit);
  RuntimeCondition got = connect_default_input(unit);
  bool named = unit.file_name == "CONIN$";
#if defined(_WIN32)
  // A process without a console cannot open CONIN$ either: a code of no class of its own.
  const bool refused = got == condition::kOpenFailure && unit.last_system_error != 0;
#else
  const bool refused = got == condition::kNoSuchDevice;
#endif
  bool as_expected = got == kNoCondition
                         ? named && unit.opened_by_name && unit.handle != platform::kNoHandle
                         : named && refused;
  _exit(as_expected ? 0 : 1);
}

TEST_F(DefaultInput, WithoutStandardInputTheConsoleIsOpenedByName) {
  EXPECT_EXIT(connect_without_standard_input(), ::testing::ExitedWithCode(0), "");
}

TEST_F(DefaultInput, StatementsTakeOneLineEachAndLeaveTheUnitFree) {
  const fs::path file = directory_ / "answers.txt";
  FILE* f = std::fopen(file.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("12 99\r\n34\r\n", f);
  std::fclose(f);
  set_for_read(file.string());

  InputContext context;
  std::int32_t first = 0, second = 0;
  read_free_form(context, kDefaultInputUnit, InputItem::of(first));
  EXPECT_EQ(context.unit, find_unit(kDefaultInputUnit));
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
  set_for_read(file.string());
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(test::severe_exit_status(24)),
              "forrtl: severe \\(24\\): end-of-file during read, unit -4, file " +
                  test::as_regex(file.string()));
}

TEST_F(DefaultInputDeathTest, AFailedConnectionIsReportedWithItsCondition) {
  const fs::path file = directory_ / "missing" / "answers.txt";
  set_for_read(file.string());
  EXPECT_EXIT(
      read_an_integer(), ::testing::ExitedWithCode(test::severe_exit_status(29)),
      "forrtl: severe \\(29\\): file not found, unit -4, file " + test::as_regex(file.string()));
}

TEST_F(DefaultInputDeathTest, AUnitInUseIsARecursiveStatementOfAnUnknownFile) {
  unit().in_use = true;
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(test::severe_exit_status(40)),
              "forrtl: severe \\(40\\): recursive I/O operation, unit -4, file unknown");
}

TEST_F(DefaultInputDeathTest, ASyntaxErrorNamesTheConsole) {
  const test::Handle pipe = test::pipe_holding("abc\r\n");
  test::AsStandardInput standard(pipe);
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(test::severe_exit_status(59)),
              "forrtl: severe \\(59\\): list-directed I/O syntax error, unit -4, file CONIN\\$");
  test::close_handle(pipe);
}

TEST_F(DefaultInputDeathTest, AStandardInputPipeWhoseWriterHasGoneIsReportedAsABrokenPipe) {
  const test::Handle pipe = test::pipe_holding("");
  test::AsStandardInput standard(pipe);
#if defined(_WIN32)
  char text[1024];  // the system's own text for the read's failure, without its CR LF
  std::string line(text, platform::copy_system_message_text(ERROR_BROKEN_PIPE, text, sizeof text));
  ASSERT_TRUE(line.ends_with("\r\n")) << line;
  const std::string broken_pipe = test::as_regex(line.substr(0, line.size() - 2));
#else
  const std::string broken_pipe = "Broken pipe";
#endif
  EXPECT_EXIT(read_an_integer(), ::testing::ExitedWithCode(test::severe_exit_status(24)),
              "forrtl: " + broken_pipe + test::as_seen_by_death_test("\r\r\n") +
                  "forrtl: severe \\(24\\): end-of-file during read, unit -4, file CONIN\\$");
  test::close_handle(pipe);
}

}  // namespace
}  // namespace jd
