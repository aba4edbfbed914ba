// The system calls of a run as strace sees them: the answers from a pipe are read one byte a
// read, and each record goes out with one write, or all of them with one when they are
// collected. Skipped where strace is not installed, and in a cross build, whose program runs
// under the emulator.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "dialogue_transcript.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";

struct Counts {
  int reads_of_input = 0;
  int writes_of_output = 0;
};

// read(0, ...) and write(1, ...) in strace's record of the run.
Counts counted(const std::string& trace) {
  Counts counts;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("read(0,")) ++counts.reads_of_input;
    if (line.starts_with("write(1,")) ++counts.writes_of_output;
  }
  return counts;
}

Counts traced_run(const Conversation& c, std::map<std::string, std::string> environment) {
  const std::string trace = make_temporary_directory() + "/trace";
  RunOptions o;
  o.program = kStrace;
  o.arguments = {"-qq", "-e", "trace=read,write", "-o", trace, JDCONVERT_PROGRAM};
  o.input = c.input();
  o.environment = std::move(environment);
  const RunResult r = run_program(o);
  EXPECT_EQ(r.out, c.output());
  EXPECT_EQ(r.exit_status, 0);
  return counted(read_file(trace));
}

bool strace_runs() { return !JDCONVERT_CROSS_BUILD && std::ifstream(kStrace).good(); }

TEST(SystemCalls, ThePipeIsReadAByteAReadAndEachRecordWrittenOnce) {
  if (!strace_runs()) GTEST_SKIP() << "strace is not installed, or the program is emulated";
  const Conversation c = one_conversion();
  const Counts counts = traced_run(c, {});
  EXPECT_EQ(counts.reads_of_input, static_cast<int>(c.input().size()));
  EXPECT_EQ(counts.writes_of_output, 14);  // the banner, 8 of the conversion, the closing line
}

TEST(SystemCalls, CollectedRecordsGoOutWithOneWrite) {
  if (!strace_runs()) GTEST_SKIP() << "strace is not installed, or the program is emulated";
  const Conversation c = many_conversions(3);
  const Counts counts = traced_run(c, {{"FORT_BUFFERED", "yes"}});
  EXPECT_EQ(counts.reads_of_input, static_cast<int>(c.input().size()));
  EXPECT_EQ(counts.writes_of_output, 1);
}

}  // namespace
}  // namespace jdtest
