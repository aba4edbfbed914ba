// Pipes and devices named by FOR_READ and FOR_PRINT: a named FIFO and the shell's <(...) and
// >(...) are opened only in the direction the unit uses them, so the input's end comes and a
// reader that goes away fails the next write (a device that is not there:
// connection_failures_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dialogue_transcript.h"
#include "output_runs.h"
#include "report_runs.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

using output::starts_with;

// The program started by a shell script ("$0" is the program) in a directory of its own.
RunResult run_in_shell(const std::string& shell, const std::string& script,
                       const std::string& directory, const std::string& input = {}) {
  RunOptions o;
  o.program = shell;
  o.arguments = {"-c", script, JDCONVERT_PROGRAM};
  o.working_directory = directory;
  o.input = input;
  return run_program(o);
}

std::string shown_up_to_the_day() {
  return banner_bytes() + record(std::string(says::kYear)) + record(std::string(says::kMonth)) +
         record(std::string(says::kDay));
}

// A FIFO whose writer gives two answers and goes: the early end is the end of the file, after
// the broken-pipe line, as for a piped standard input. Opened for reading and writing, the
// program would wait for itself for ever.
TEST(PipesByName, AFifoForReadEndsWhenItsWriterGoes) {
  const std::string dir = make_temporary_directory();
  RunResult r = run_in_shell("/bin/sh",
                             "mkfifo answers; printf '2000\\n1\\n' >answers & "
                             "FOR_READ=answers exec \"$0\"",
                             dir);
  EXPECT_EQ(r.exit_status, 24);
  EXPECT_TRUE(report::is_report(
      r.err, report::kBrokenPipe +
                 report::unit_line(24, "end-of-file during read", -4, dir + "/answers")));
  EXPECT_EQ(r.out, shown_up_to_the_day());
}

TEST(PipesByName, TheShellsInputPipeEndsWhenItsWriterGoes) {
  RunResult r = run_in_shell("/bin/bash", "FOR_READ=<(printf '2000\\n1\\n') \"$0\"",
                             make_temporary_directory());
  EXPECT_EQ(r.exit_status, 24);
  EXPECT_TRUE(starts_with(r.err, report::kBrokenPipe +
                                     "forrtl: severe (24): end-of-file during read, unit -4, "
                                     "file /dev/fd/"))
      << r.err;
  EXPECT_EQ(r.out, shown_up_to_the_day());
}

TEST(PipesByName, TheShellsOutputPipeTakesTheWholeDialogue) {
  Conversation c = one_conversion();
  RunResult r =
      run_in_shell("/bin/bash", "FOR_PRINT=>(cat) \"$0\"", make_temporary_directory(), c.input());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, c.output());  // through cat, the program's own standard output unused
}

// The dialogue's reader takes the banner and the year prompt and goes away: the next record
// fails with the broken pipe. Opened for reading and writing, the program would have been a
// reader of its own output, and the record would have gone nowhere.
TEST(PipesByName, AFifoForPrintFailsTheWriteOnceItsReaderGoes) {
  const std::string fifo = make_temporary_directory() + "/dialogo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunOptions o;
  o.input_stays_open = true;
  o.environment = {{"FOR_PRINT", fifo}};
  RunningProgram program(o);
  ASSERT_TRUE(program.wait_until_waiting_for_input());
  std::string shown(4096, '\0');
  ssize_t n = read(reader, shown.data(), shown.size());
  shown.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  close(reader);
  EXPECT_EQ(shown, banner_bytes() + record(std::string(says::kYear)));
  program.send("2000\n");
  RunResult r = program.finish();
  EXPECT_EQ(r.exit_status, 38);
  EXPECT_TRUE(report::is_report(
      r.err, report::kBrokenPipe + report::unit_line(38, "error during write", -1, fifo)));
}

}  // namespace
}  // namespace jdtest
