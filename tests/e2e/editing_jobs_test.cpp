// The program as a job of an interactive shell, while a line is edited: the stop key pressed
// twice in one line with fg after each, and the stop key then bg, under dash, which does
// not repair the terminal after a job stops, and under bash, whose fg of a running job sends
// it no signal.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/dialogue_transcript.h"
#include "e2e/edited_answers.h"
#include "e2e/system_tools.h"
#include "support/process_state.h"
#include "support/terminal_session.h"

namespace jdtest {
namespace {

using namespace edited_answers;

// The job waits to be brought to the foreground: it runs, and sleeps in its wait for that.
bool waits_in_the_background(pid_t shell) {
  for (int i = 0; i < 1000; ++i) {
    const pid_t job = child_of(shell);  // the shell's job
    if (job != 0 && main_thread_state(job) != 'T' &&
        (main_thread_sleeps_in(job, SYS_ppoll)
#ifdef SYS_poll
         || main_thread_sleeps_in(job, SYS_poll)
#endif
             ))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct Shell {
  const char* name;
  std::vector<std::string> arguments;
  bool repairs_terminal;  // puts its own modes back when a job stops
};
void PrintTo(const Shell& s, std::ostream* out) { *out << s.name; }

class ShellJob : public ::testing::TestWithParam<Shell> {
 protected:
  // The shell on a new terminal, running the program, whose editor has the year's line.
  void SetUp() override {
    TerminalOptions options;
    options.program = required_tool(GetParam().name);
    ASSERT_FALSE(options.program.empty());
    options.arguments = GetParam().arguments;
    options.environment = {
        {"TERM", "xterm"}, {"PS1", "$ "}, {"HOME", home_.path}, {"PATH", "/usr/bin:/bin"}};
    options.error_to_pipe = false;  // the shell's prompt and the reports on the one screen
    options.stty = [](termios& modes) { modes.c_cc[VSUSP] = 0x1a; };  // control-Z stops
    session_ = std::make_unique<TerminalSession>(options);
    ASSERT_TRUE(session_->wait_for("$ ")) << session_->screen();
  }

  // The program started as the foreground job, its editor with "20" in the year's line.
  ::testing::AssertionResult started_editing_the_year() {
    session_->type(std::string(JDCONVERT_PROGRAM) + "\r");
    if (!answer(*session_, says::kYear, "20", from_) || !session_->wait_for("20", 10000, from_))
      return ::testing::AssertionFailure() << "no year's line: " << session_->screen();
    return ::testing::AssertionSuccess();
  }

  // Types a line to the shell.
  void command(const std::string& line) {
    from_ = session_->screen().size();
    session_->type(line + "\r");
  }

  // After the shell's fg has named the job: the line drawn again, and the editor reading it.
  ::testing::AssertionResult brought_back(const std::string& line) {
    if (!session_->wait_for(JDCONVERT_PROGRAM, 10000, from_))
      return ::testing::AssertionFailure() << "fg named no job: " << session_->screen();
    from_ =
        session_->screen().find(JDCONVERT_PROGRAM, from_) + std::string(JDCONVERT_PROGRAM).size();
    if (!session_->wait_for(line, 10000, from_))
      return ::testing::AssertionFailure()
             << "the line was not drawn again: " << session_->screen();
    if (!editing(*session_)) return ::testing::AssertionFailure() << "not editing again";
    return ::testing::AssertionSuccess();
  }

  // The last of the year, the month prompt, the interrupt key, and the shell's exit.
  void finish_with_the_interrupt_key(const std::string& rest_of_year) {
    session_->type(rest_of_year + "\r");
    ASSERT_TRUE(answer(*session_, says::kMonth, "\x03", from_)) << session_->screen();
    // Written while the editor's modes are on (which add CR before LF): the line's text only.
    ASSERT_TRUE(session_->wait_for("program aborting due to control-C event", 10000, from_))
        << session_->screen();
    ASSERT_TRUE(session_->wait_for("$ ", 10000, from_));
    command("exit");
    RunResult r = session_->finish();
    EXPECT_EQ(r.exit_status, 0) << session_->screen();
    EXPECT_TRUE(modes_as_found(*session_));
  }

  ScratchDirectory home_;
  std::unique_ptr<TerminalSession> session_;
  std::size_t from_ = 0;
};

// Stopped, the terminal is as found, also under a shell that leaves it as the job left it.
TEST_P(ShellJob, StopKeyTwiceInOneLineThenFg) {
  ASSERT_TRUE(started_editing_the_year());
  std::string line = "20";
  for (const char* more : {"0", "7"}) {
    from_ = session_->screen().size();
    session_->type("\x1a");
    ASSERT_TRUE(session_->wait_for("Stopped", 10000, from_)) << session_->screen();
    if (!GetParam().repairs_terminal) {
      EXPECT_TRUE(modes_as_found(*session_));
    }
    command("fg");
    ASSERT_TRUE(brought_back(line));
    session_->type(more);
    // The typed key's echo after the line, which may be drawn twice: a stop key would flush
    // a key not yet read.
    line += more;
    ASSERT_TRUE(session_->wait_for(line, 10000, from_)) << session_->screen();
  }
  finish_with_the_interrupt_key("");
}

// Continued in the background, the job leaves the terminal to the shell: it reads nothing
// and sets no modes from there, which would stop it again, until fg brings it back.
TEST_P(ShellJob, StopKeyThenBgThenFg) {
  ASSERT_TRUE(started_editing_the_year());
  from_ = session_->screen().size();
  session_->type("\x1a");
  ASSERT_TRUE(session_->wait_for("Stopped", 10000, from_)) << session_->screen();
  command("bg");
  ASSERT_TRUE(session_->wait_for("$ ", 10000, from_));
  command("echo shell $((1 + 1))");
  ASSERT_TRUE(session_->wait_for("shell 2", 10000, from_)) << session_->screen();
  command("jobs");
  ASSERT_TRUE(session_->wait_for("Running", 10000, from_)) << session_->screen();
  const std::size_t after_bg = session_->screen().rfind("bg");
  EXPECT_EQ(session_->screen().find("Stopped", after_bg), std::string::npos) << session_->screen();
  command("fg");
  ASSERT_TRUE(brought_back("20"));
  finish_with_the_interrupt_key("07");
}

// Started in the background (&), the program shows its first question and waits there,
// running (neither a read nor a change of modes from there, which would stop it), until fg
// brings it to the foreground; then its editor takes the line.
TEST_P(ShellJob, StartedInTheBackgroundWaitsForFg) {
  command(std::string(JDCONVERT_PROGRAM) + " &");
  ASSERT_TRUE(session_->wait_for(says::kYear, 10000, from_)) << session_->screen();
  ASSERT_TRUE(waits_in_the_background(session_->pid())) << session_->screen();
  command("jobs");
  ASSERT_TRUE(session_->wait_for("Running", 10000, from_)) << session_->screen();
  command("fg");
  ASSERT_TRUE(session_->wait_for(JDCONVERT_PROGRAM, 10000, from_)) << session_->screen();
  from_ = session_->screen().size();
  session_->type("20");
  ASSERT_TRUE(session_->wait_for("20", 10000, from_)) << session_->screen();
  ASSERT_TRUE(editing(*session_));
  finish_with_the_interrupt_key("07");
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellJob,
                         ::testing::Values(Shell{"dash", {"-i"}, false},
                                           Shell{"bash", {"--norc", "--noprofile", "-i"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jdtest
