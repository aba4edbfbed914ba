// The files of support/run_program.h on Windows: temporary folders, and files read and
// written whole.
//
// A death test on Windows runs its test again from the start in a new process, up to the
// statement that is to end it: a folder that the test made before that statement must have
// the same name there, so a folder's name comes from the run (a token that the child process
// inherits), the test, and how many folders the test made before; and only the process that
// made a folder first removes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "support/run_program.h"

namespace jdtest {
namespace {

namespace fs = std::filesystem;

// A death test's process, or run_in_child's (support/windows/child_process.cpp), which runs
// its test again.
bool in_child_of_a_test() {
  return std::string(::GetCommandLineA()).find("gtest_internal_run_death_test") !=
             std::string::npos ||
         ::GetEnvironmentVariableA("JDCONVERT_TEST_CHILD_CALL", nullptr, 0) > 0;
}

// The token of this run of the tests, shared with the death tests' processes it starts.
std::string run_token() {
  static const std::string token = [] {
    char value[32];
    const DWORD length = ::GetEnvironmentVariableA("JDCONVERT_TEST_RUN", value, sizeof value);
    if (length > 0 && length < sizeof value) return std::string(value, length);
    std::string mine =
        std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount64());
    ::SetEnvironmentVariableA("JDCONVERT_TEST_RUN", mine.c_str());
    return mine;
  }();
  return token;
}

struct TemporaryDirectories {
  std::vector<fs::path> paths;  // the ones this process made first
  std::string test;             // the test that the count is of
  unsigned made = 0;
  ~TemporaryDirectories() {
    for (const fs::path& path : paths) {
      std::error_code ignored;
      for (const auto& entry : fs::recursive_directory_iterator(path, ignored))
        ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
      fs::remove_all(path, ignored);
    }
  }
};

TemporaryDirectories& temporary_directories() {
  static TemporaryDirectories directories;
  return directories;
}

std::string current_test() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

}  // namespace

std::string make_temporary_directory() {
  TemporaryDirectories& directories = temporary_directories();
  const std::string test = current_test();
  if (test != directories.test) {
    directories.test = test;
    directories.made = 0;
  }
  char base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof base, base);
  if (length == 0 || length >= sizeof base) throw std::runtime_error("GetTempPathA");
  std::ostringstream name;
  name << "jdconvert-test-" << run_token() << "-" << std::hex << std::hash<std::string>{}(test)
       << "-" << std::dec << directories.made++;
  const fs::path path = fs::path(std::string(base, length)) / name.str();
  if (::CreateDirectoryA(path.string().c_str(), nullptr)) {
    if (!in_child_of_a_test()) directories.paths.push_back(path);
  } else if (::GetLastError() != ERROR_ALREADY_EXISTS || !in_child_of_a_test()) {
    throw std::runtime_error("cannot make " + path.string());
  }
  return path.string();
}

}  // namespace jdtest
