// The command line: a lone --help or --version is answered before start-up does anything;
// every other argument list is ignored and the dialogue runs as without arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace jdtest {
namespace {

const char* const kOneConversion = "2000\n1\n1\n12\n0\n0\nn\n";

// Environment settings that start-up would act on: with them set, --help and --version still
// write only to the standard output, and nothing is opened, created or reported.
RunOptions answering(const std::string& argument, const std::string& folder) {
  RunOptions options;
  options.arguments = {argument};
  options.input = kOneConversion;
  options.environment = {{"FOR_PRINT", folder + "/dialogue.txt"},
                         {"FOR_DIAGNOSTIC_LOG_FILE", folder + "/log.txt"},
                         {"FORT0", folder + "/fort0.txt"},
                         {"FOR_RUN_FLAWED_PROCESSOR", "no"}};
  return options;
}

TEST(Arguments, HelpTellsWhatTheProgramDoesItsVariablesAndWhereTheManualIs) {
  std::string folder = make_temporary_directory();
  RunResult help = run_program(answering("--help", folder));
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Uso: jdconvert")) << help.out;
  EXPECT_NE(help.out.find("giorno giuliano"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("man jdconvert (in italiano: man -L it jdconvert)\n"), std::string::npos)
      << help.out;
  for (const char* variable :
       {"FOR_READ", "FOR_PRINT", "FORT_BUFFERED", "FOR_DIAGNOSTIC_LOG_FILE",
        "FOR_DISABLE_DIAGNOSTIC_DISPLAY", "FORT0", "FOR_DISABLE_STACK_TRACE",
        "FOR_ENABLE_VERBOSE_STACK_TRACE", "FOR_GENERATE_DEBUG_EXCEPTION", "mulqa_dump_flag",
        "vexlor_dump_flag", "FOR__IS_DEBUGGER_PRESENT", "FOR_IGNORE_EXCEPTIONS",
        "FOR_NOERROR_DIALOGS", "FOR_RUN_FLAWED_PROCESSOR"})
    EXPECT_NE(help.out.find("  " + std::string(variable) + " "), std::string::npos) << variable;

  // Plain lines for a terminal of 80 columns: LF ends, no CR, no byte outside ASCII.
  EXPECT_TRUE(help.out.ends_with("\n"));
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
    for (unsigned char c : line)
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in «" << line << "»";
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "start-up ran: something was created";
  std::filesystem::remove_all(folder);
}

TEST(Arguments, VersionIsTheNameAndTheProjectsVersion) {
  std::string folder = make_temporary_directory();
  RunResult version = run_program(answering("--version", folder));
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, std::string("jdconvert ") + JDCONVERT_VERSION + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "start-up ran: something was created";
  std::filesystem::remove_all(folder);
}

TEST(Arguments, EveryOtherArgumentListIsIgnored) {
  RunOptions plain;
  plain.input = kOneConversion;
  RunResult expected = run_program(plain);
  ASSERT_EQ(expected.exit_status, 0) << expected.err;

  const std::vector<std::vector<std::string>> lists = {
      {"--help", "--version"},
      {"--version", "--help"},
      {"--help", "x"},
      {"x", "--help"},
      {"--help", ""},
      {"-h"},
      {"-V"},
      {"--HELP"},
      {"help"},
      {"--help="},
      {"--versio"},
      {"--version "},
      {""},
      {"--"},
      {"-"},
      {"/?"},
      {"2000"},
  };
  for (const auto& arguments : lists) {
    std::string shown;
    for (const auto& a : arguments) shown += "«" + a + "» ";
    RunOptions options = plain;
    options.arguments = arguments;
    RunResult run = run_program(options);
    EXPECT_EQ(run.exit_status, 0) << shown;
    EXPECT_EQ(run.out, expected.out) << shown;
    EXPECT_EQ(run.err, "") << shown;
  }
}

}  // namespace
}  // namespace jdtest
