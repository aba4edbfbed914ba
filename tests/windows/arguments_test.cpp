// The command line of jdconvert.exe: a lone --help or --version is answered with LF line ends
// before start-up does anything; every other argument list is ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/run_program.h"
#include "support/test_handles.h"

namespace jdtest {
namespace {

const char* const kOneConversion = "2000\n1\n1\n12\n0\n0\nn\n";

// With settings that start-up would act on, nothing is opened, created or reported.
RunResult answering(const std::string& argument, const std::string& folder) {
  RunOptions r;
  r.arguments = {argument};
  r.input = kOneConversion;
  r.environment = {{"FOR_PRINT", jd::test::path_in(folder, "dialogue.txt")},
                   {"FOR_DIAGNOSTIC_LOG_FILE", jd::test::path_in(folder, "log.txt")},
                   {"FORT0", jd::test::path_in(folder, "fort0.txt")}};
  return run_program(r);
}

TEST(WindowsArguments, HelpWithLineFeedsAlone) {
  const std::string folder = make_temporary_directory();
  const RunResult help = answering("--help", folder);
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Uso: jdconvert")) << help.out;
  EXPECT_NE(help.out.find("man jdconvert (in italiano: man -L it jdconvert)\n"), std::string::npos)
      << help.out;
  for (const char* variable : {"FOR_READ", "FOR_PRINT", "FORT_BUFFERED", "FORT0",
                               "FOR_IGNORE_EXCEPTIONS", "FOR_NOERROR_DIALOGS"})
    EXPECT_NE(help.out.find("  " + std::string(variable) + " "), std::string::npos) << variable;
  EXPECT_TRUE(help.out.ends_with("\n"));
  EXPECT_EQ(help.out.find('\r'), std::string::npos) << "a CR in the help text";
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "start-up ran: something was created";
}

TEST(WindowsArguments, VersionIsTheNameAndTheProjectsVersion) {
  const std::string folder = make_temporary_directory();
  const RunResult version = answering("--version", folder);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, std::string("jdconvert ") + JDCONVERT_VERSION + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "start-up ran: something was created";
}

TEST(WindowsArguments, EveryOtherArgumentListIsIgnored) {
  RunOptions plain;
  plain.input = kOneConversion;
  const RunResult expected = run_program(plain);
  ASSERT_EQ(expected.exit_status, 0) << expected.err;
  const std::vector<std::vector<std::string>> lists = {
      {"--help", "--version"},
      {"--help", "x"},
      {"/?"},
      {"-h"},
      {"--HELP"},
      {"--versio"},
      {"2000"},
      {""},
  };
  for (const auto& arguments : lists) {
    std::string shown;
    for (const auto& a : arguments) shown += "«" + a + "» ";
    RunOptions r = plain;
    r.arguments = arguments;
    const RunResult result = run_program(r);
    EXPECT_EQ(result.exit_status, 0) << shown;
    EXPECT_EQ(result.out, expected.out) << shown;
    EXPECT_EQ(result.err, "") << shown;
  }
}

}  // namespace
}  // namespace jdtest
