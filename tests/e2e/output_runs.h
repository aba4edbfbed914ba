// Runs of the program for the output tests: a whole conversion, and ways to place its output.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace jdtest::output {

// One conversion (1 January 2000, noon) and no other.
inline const std::string kWholeRun = "2000\n1\n1\n12\n0\n0\nn\n";

inline RunResult run_with(std::map<std::string, std::string> environment,
                          const std::string& input = kWholeRun) {
  RunOptions o;
  o.input = input;
  o.environment = std::move(environment);
  return run_program(o);
}

#if !defined(_WIN32)
// The program with its standard output redirected by a shell redirection such as
// «>/dev/full» or «1<>file» (the target is passed as $1).
inline RunResult run_redirected(const std::string& redirection, const std::string& target,
                                std::map<std::string, std::string> environment = {},
                                const std::string& input = kWholeRun) {
  RunOptions o;
  o.input = input;
  o.environment = std::move(environment);
  o.program = "/bin/sh";
  o.arguments = {"-c", "exec \"$0\" " + redirection + "\"$1\"", JDCONVERT_PROGRAM, target};
  return run_program(o);
}
#endif

// A test that compares what a run wrote with console_, what the console shows of a whole run.
class ConsoleBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    console_ = run_with({});
    ASSERT_EQ(console_.exit_status, 0) << console_.err;
    ASSERT_FALSE(console_.out.empty());
  }
  RunResult console_;
};

inline bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace jdtest::output
