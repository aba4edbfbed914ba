// Running the system's own tools (cmake, cpack, dpkg-deb, man) from the tests that check
// how jdconvert is installed, packaged and documented.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace jdtest {

// The directory that the program was built in (the program lies at its top).
inline std::string build_directory() {
  return std::filesystem::path(JDCONVERT_PROGRAM).parent_path().string();
}

inline std::string manual_page_source() {
  return std::string(JDCONVERT_SOURCE_DIR) + "/man/jdconvert.1";
}

// The full path of a program on the test's PATH, or an empty string when there is none.
inline std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    std::error_code ec;
    auto status = std::filesystem::status(candidate, ec);
    if (!ec && std::filesystem::is_regular_file(status) &&
        (status.permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none)
      return candidate.string();
  }
  return {};
}

// Runs a tool with the test's PATH and HOME plus the variables given.
inline RunResult run_tool(const std::string& tool, std::vector<std::string> arguments,
                          std::map<std::string, std::string> environment = {},
                          const std::string& working_directory = {}) {
  for (const char* name : {"PATH", "HOME", "TMPDIR"})
    if (const char* value = std::getenv(name); value && !environment.count(name))
      environment[name] = value;
  RunOptions options;
  options.program = tool;
  options.arguments = std::move(arguments);
  options.environment = std::move(environment);
  options.working_directory = working_directory;
  return run_program(options);
}

inline std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The program at `program` runs one conversion from piped answers, as a user of an installed
// copy would first try it: noon of 1 January 2000 is the Julian Day 2451545.
inline void expect_one_conversion(const std::string& program) {
  RunOptions options;
  options.program = program;
  options.input = "2000\n1\n1\n12\n0\n0\nn\n";
  RunResult result = run_program(options);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find(record("Giorno giuliano numero:   2451545.00000000     ")),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(result.out.ends_with(record("2007. Corvanel."))) << result.out;
}

}  // namespace jdtest
