// The command line of jdconvert.exe: a lone --help or --version is answered with LF line ends
// before start-up does anything; every other argument list is ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "windows_run.h"

namespace jdwin {
namespace {

const char* const kOneConversion = "2000\n1\n1\n12\n0\n0\nn\n";

// With settings that start-up would act on, nothing is opened, created or reported.
Result answering(const std::string& argument, const TemporaryFolder& folder) {
  Launch r;
  r.arguments = {argument};
  r.input = kOneConversion;
  r.environment = {{"FOR_PRINT", folder / "dialogue.txt"},
                   {"FOR_DIAGNOSTIC_LOG_FILE", folder / "log.txt"},
                   {"FORT0", folder / "fort0.txt"}};
  return run(r);
}

TEST(WindowsArguments, HelpWithLineFeedsAlone) {
  TemporaryFolder folder;
  const Result help = answering("--help", folder);
  EXPECT_EQ(help.status, 0u);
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
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "start-up ran: something was created";
}

TEST(WindowsArguments, VersionIsTheNameAndTheProjectsVersion) {
  TemporaryFolder folder;
  const Result version = answering("--version", folder);
  EXPECT_EQ(version.status, 0u);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, std::string("jdconvert ") + JDCONVERT_VERSION + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "start-up ran: something was created";
}

TEST(WindowsArguments, EveryOtherArgumentListIsIgnored) {
  Launch plain;
  plain.input = kOneConversion;
  const Result expected = run(plain);
  ASSERT_EQ(expected.status, 0u) << expected.err;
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
    Launch r = plain;
    r.arguments = arguments;
    const Result result = run(r);
    EXPECT_EQ(result.status, 0u) << shown;
    EXPECT_EQ(result.out, expected.out) << shown;
    EXPECT_EQ(result.err, "") << shown;
  }
}

}  // namespace
}  // namespace jdwin
