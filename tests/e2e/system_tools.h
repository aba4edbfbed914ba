// Running the system's own tools (cmake, cpack, dpkg-deb, man) from the tests that check
// how jdconvert is installed, packaged and documented.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The manual page in the sources: "" for the English page, "it" for the Italian one.
inline std::string manual_page_source(const std::string& language = "") {
  return std::string(JDCONVERT_SOURCE_DIR) + "/man/" + (language.empty() ? "" : language + "/") +
         "jdconvert.1";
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

// The test's PATH, HOME and TMPDIR, plus the variables given: what a tool needs to run.
inline std::map<std::string, std::string> tool_environment(
    std::map<std::string, std::string> environment) {
  for (const char* name : {"PATH", "HOME", "TMPDIR"})
    if (const char* value = std::getenv(name); value && !environment.count(name))
      environment[name] = value;
  return environment;
}

// Runs a tool that answers at once, through pipes.
inline RunResult run_tool(const std::string& tool, std::vector<std::string> arguments,
                          std::map<std::string, std::string> environment = {},
                          const std::string& working_directory = {}) {
  RunOptions options;
  options.program = tool;
  options.arguments = std::move(arguments);
  options.environment = tool_environment(std::move(environment));
  options.working_directory = working_directory;
  return run_program(options);
}

inline constexpr int kSlowToolTimeLimitMs = 20 * 60 * 1000;

// Runs a tool that may stay silent for long (a build), with a limit on its time that only a
// hang reaches: its standard output and error go together into `out`.
inline RunResult run_slow_tool(const std::string& tool, const std::vector<std::string>& arguments,
                               const std::string& working_directory,
                               std::map<std::string, std::string> environment = {}) {
  std::string log = make_temporary_directory() + "/output";
  std::vector<std::string> strings{tool};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (const auto& [name, value] : tool_environment(std::move(environment)))
    variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  RunResult result;
  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
        chdir(working_directory.c_str()) != 0)
      _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  const int status = wait_for_child(pid, deadline_after(kSlowToolTimeLimitMs));
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = read_file(log);
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(log).parent_path(), ec);
  return result;
}

inline std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// A directory that is removed when the test ends.
struct ScratchDirectory {
  std::string path = make_temporary_directory();
  ScratchDirectory() = default;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The full path of a tool that the test needs, or "" after a failure that names it.
inline std::string required_tool(const std::string& name) {
  std::string path = find_on_path(name);
  if (path.empty()) ADD_FAILURE() << name << " is not installed (scripts/install-deps test)";
  return path;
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
