// Answers edited on a terminal, as a person types them: the keys that move in the line and
// recall earlier answers, the console events and every ending while a line is edited (the
// terminal left in the modes it was found in), the stop key, ~/.editrc, and the runs that
// read as before: no terminal, TERM unset or "dumb", no line-editing library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/dialogue_transcript.h"
#include "e2e/edited_answers.h"
#include "e2e/system_tools.h"
#include "support/emulation.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/terminal_session.h"

namespace jdtest {
namespace {

using namespace edited_answers;

TEST(EditedAnswers, TheKeysMoveInTheLineAndUpRecallsTheAnswersOfThisRun) {
  TerminalSession session(editing_terminal());
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "207" + times(2, kLeft) + "0\r", from));
  ASSERT_TRUE(answer(session, says::kMonth, std::string("100") + kBackspace + "\r", from));
  ASSERT_TRUE(answer(session, says::kDay, std::string("5") + kHome + "1\r", from));
  ASSERT_TRUE(answer(session, says::kHour, std::string("x12") + kHome + kDelete + "\r", from));
  // A character begun and not continued stands for its byte, which Backspace erases.
  ASSERT_TRUE(answer(session, says::kMinute, std::string("\xC3") + kBackspace + "30\r", from));
  ASSERT_TRUE(answer(session, says::kSecond, "0\r", from));
  ASSERT_TRUE(answer(session, says::kAnother, "s\r", from));
  ASSERT_NE(session.screen().find(kResult), std::string::npos) << session.screen();

  // Seven lines back is the same answer of the first conversion.
  for (std::string_view prompt :
       {says::kYear, says::kMonth, says::kDay, says::kHour, says::kMinute, says::kSecond})
    ASSERT_TRUE(answer(session, prompt, times(7, kUp) + "\r", from));
  ASSERT_TRUE(answer(session, says::kAnother, "n\r", from));
  ASSERT_TRUE(session.wait_for(says::kClosing, 10000, from));
  RunResult r = session.finish();
  EXPECT_NE(r.out.find(kResult, r.out.find(kResult) + 1), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(modes_as_found(session));
}

// The dialogue's bytes are the same as without the editor; its echo stays on the terminal
// that is typed on, and nothing else reaches it. A terminal type that the terminal database
// does not know is edited with what the editor can do without its entry, without a word.
class DialogueBytes : public ::testing::TestWithParam<const char*> {};

TEST_P(DialogueBytes, AreTheSameAndTheEditorSaysNothing) {
  TerminalOptions options = editing_terminal();
  options.environment["TERM"] = GetParam();
  options.output_to_terminal = true;
  TerminalSession session(options);
  std::size_t from = 0;
  for (const auto& [prompt, keys] : std::vector<std::pair<std::string_view, std::string>>{
           {says::kYear, "207" + times(2, kLeft) + "0\r"},
           {says::kMonth, "10\r"},
           {says::kDay, std::string("5") + kHome + "1\r"},
           {says::kHour, "12\r"},
           {says::kMinute, std::string("3") + kHome + kDelete + "30\r"},
           {says::kSecond, "0\r"},
           {says::kAnother, "n\r"}})
    ASSERT_TRUE(answer(session, prompt, keys, from));
  RunResult r = session.finish();
  Conversation expected;
  expected.date("2007", "10", "15")
      .time("12", "30", "0")
      .result(field(3, "2454389.02083333", 5))
      .another("n")
      .closing();
  EXPECT_EQ(r.out, expected.output());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  for (const char* complaint : {"terminal type", "dumb terminal", "termcap"})
    EXPECT_EQ(session.screen().find(complaint), std::string::npos) << session.screen();
}

INSTANTIATE_TEST_SUITE_P(Terminals, DialogueBytes,
                         ::testing::Values("xterm", "jdconvert-unknown-terminal"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// `jdconvert </dev/tty`: the terminal it reads cannot be written through, so the editor
// echoes on the standard output, the same terminal.
TEST(EditedAnswers, ATerminalOpenedForReadingOnlyIsEditedAndEchoedOnTheOutput) {
  TerminalOptions options = editing_terminal();
  options.input_read_only = true;
  TerminalSession session(options);
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "207", from));
  ASSERT_TRUE(session.wait_for("207", 10000, from)) << session.screen();  // the editor's echo
  session.type(times(2, kLeft) + "0\r");
  for (const auto& [prompt, keys] :
       std::vector<std::pair<std::string_view, std::string>>{{says::kMonth, "10\r"},
                                                             {says::kDay, "15\r"},
                                                             {says::kHour, "12\r"},
                                                             {says::kMinute, "30\r"},
                                                             {says::kSecond, "0\r"},
                                                             {says::kAnother, "n\r"}})
    ASSERT_TRUE(answer(session, prompt, keys, from));
  RunResult r = session.finish();
  EXPECT_NE(r.out.find(kResult), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(modes_as_found(session));
}

struct EventCase {
  const char* name;
  const char* key;
  int status;
};
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }
class EventWhileEditing : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventWhileEditing, EndsWithItsReportAndTheTerminalAsFound) {
  TerminalSession session(editing_terminal());
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "20", from));
  ASSERT_TRUE(session.wait_for("20", 10000, from));
  session.type(GetParam().key);
  RunResult r = session.finish();
  EXPECT_EQ(r.err, event_report(GetParam().name));
  EXPECT_EQ(r.exit_status, GetParam().status);
  EXPECT_TRUE(modes_as_found(session));
}

INSTANTIATE_TEST_SUITE_P(Keys, EventWhileEditing,
                         ::testing::Values(EventCase{"control-C", "\x03", 0},
                                           EventCase{"control-BREAK", "\x1c", 1}),
                         [](const auto& info) { return std::to_string(info.param.status); });

// The terminal is gone, so there are no modes to look at.
TEST(HangUpWhileEditing, EndsAsWindowClose) {
  for (int run = 0; run < 5; ++run) {
    TerminalSession session(editing_terminal());
    std::size_t from = 0;
    ASSERT_TRUE(answer(session, says::kYear, "20", from));
    ASSERT_TRUE(session.wait_for("20", 10000, from));
    session.hang_up();
    RunResult r = session.finish();
    EXPECT_EQ(r.err, event_report("window-CLOSE")) << "run " << run;
    EXPECT_EQ(r.exit_status, 2) << "run " << run;
  }
}

// The signals the process catches, from /proc (bit n-1 for signal n).
unsigned long long caught_signals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  return ~0ull;
}

// The console events keep coming through the run-time's own thread: the editor handles
// none of their signals, so the interrupt key's rule still finds no handler of the program.
TEST(EditorSignals, NoHandlerForTheConsoleEventsSignals) {
  if (JDCONVERT_CROSS_BUILD)
    GTEST_SKIP() << "under qemu-user /proc shows qemu's handlers, which catch every signal "
                    "that ends a program, not the program's own";
  TerminalSession session(editing_terminal());
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "2", from));
  ASSERT_TRUE(session.wait_for("2", 10000, from));
  unsigned long long caught = caught_signals(session.pid());
  for (int event_signal : {SIGINT, SIGQUIT, SIGHUP})
    EXPECT_EQ(caught & (1ull << (event_signal - 1)), 0u) << "signal " << event_signal;
  EXPECT_NE(caught & (1ull << (SIGCONT - 1)), 0u) << "the line is not drawn again after fg";
}

// Started with the interrupt ignored (as under nohup), the interrupt key changes nothing
// while a line is edited either.
TEST(InheritedIgnore, TheInterruptKeyLeavesTheLineAsItWas) {
  TerminalOptions options = editing_terminal();
  options.ignore_interrupt = true;
  TerminalSession session(options);
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "20", from));
  ASSERT_TRUE(session.wait_for("20", 10000, from));
  session.type("\x03");
  session.type("07\r");
  ASSERT_TRUE(answer(session, says::kMonth, kEndOfFileKey, from)) << session.screen();
  RunResult r = session.finish();
  EXPECT_EQ(report_line(r.err), kEndOfInputReport);
  EXPECT_EQ(r.exit_status, 24);
  EXPECT_TRUE(modes_as_found(session));
}

// `sent` while a line is edited changes nothing: the line goes on, and the interrupt key
// at the next prompt ends the run as it would have, the terminal as found.
void expect_line_goes_on_after(const TerminalOptions& options, int sent) {
  TerminalSession session(options);
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "20", from));
  ASSERT_TRUE(session.wait_for("20", 10000, from));
  kill(session.pid(), sent);
  session.type("07\r");
  ASSERT_TRUE(answer(session, says::kMonth, "\x03", from)) << session.screen();
  RunResult r = session.finish();
  EXPECT_EQ(r.err, event_report("control-C"));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(modes_as_found(session));
}

// Started with SIGTERM ignored, the signal changes nothing while a line is edited.
TEST(InheritedIgnore, SigtermLeavesTheLineAsItWas) {
  TerminalOptions options = editing_terminal();
  options.ignored_signals = {SIGTERM};
  expect_line_goes_on_after(options, SIGTERM);
}

#ifdef LATE_MODE_WRITE_PROBE
constexpr const char* kLateModeWriteProbe = LATE_MODE_WRITE_PROBE;
#else
constexpr const char* kLateModeWriteProbe = nullptr;
#endif

bool file_appears(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Started with SIGCONT ignored (trap '' CONT) or blocked, an event's ending still holds the
// reading thread before it puts the found modes back: the editor's write of its own modes,
// which the probe makes come just after that restore, never reaches the terminal.
TEST(InheritedIgnore, AnIgnoredContinuationStillLetsTheEndingHoldTheEditor) {
  if (kLateModeWriteProbe == nullptr)
    GTEST_SKIP() << "the probe is preloaded into the machine's own program only, without the "
                    "sanitizers' run-time";
  const struct {
    const char* what;
    bool blocked;
    const char* key;
    const char* event;
    int status;
  } cases[] = {
      {"ignored, control-C", false, "\x03", "control-C", 0},
      {"ignored, control-BREAK", false, "\x1c", "control-BREAK", 1},
      {"blocked, control-C", true, "\x03", "control-C", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string mark = make_temporary_directory() + "/mark";
    TerminalOptions options =
        editing_terminal({{"LD_PRELOAD", kLateModeWriteProbe}, {"LATE_MODE_WRITE_MARK", mark}});
    (c.blocked ? options.blocked_signals : options.ignored_signals) = {SIGCONT};
    TerminalSession session(options);
    ASSERT_TRUE(file_appears(mark)) << session.screen();
    session.type(c.key);
    RunResult r = session.finish();
    EXPECT_EQ(r.err, event_report(c.event));
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(modes_as_found(session));
  }
}

// Every way the run ends after or during an edited line leaves the terminal as found: the
// signals whose default action ends the process still end it by that signal, with no report.
struct EndingCase {
  const char* name;
  std::map<std::string, std::string> environment;
  const char* typed;  // after "20" at the year prompt
  int sent;           // a signal sent while the line is edited, or 0
  std::string report;
  int status;
  int signal;
};
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }
class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, LeavesTheTerminalAsFound) {
  const EndingCase& c = GetParam();
  const bool fault = c.sent == SIGSEGV;
  if (fault && !kSentFaultSignalsArrive) GTEST_SKIP() << kWhySentFaultSignalsMayNotArrive;
  TerminalSession session(editing_terminal(c.environment));
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "20", from));
  ASSERT_TRUE(session.wait_for("20", 10000, from));
  if (c.sent != 0) kill(session.pid(), c.sent);
  session.type(c.typed);
  RunResult r = session.finish();
  EXPECT_EQ(report_line(r.err), c.report) << r.err;
  EXPECT_EQ(r.exit_status, c.status);
  EXPECT_EQ(r.signal, c.signal);
  EXPECT_TRUE(modes_as_found(session));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, Ending,
    ::testing::Values(
        EndingCase{"end_of_file_key", {}, "\x15\x04", 0, std::string(kEndOfInputReport), 24, 0},
        EndingCase{"refused_answer", {}, "x\r", 0, kRefused, 59, 0},
        EndingCase{"debug_exception",
                   {{"FOR_GENERATE_DEBUG_EXCEPTION", "1"}},
                   "x\r",
                   0,
                   "forrtl: severe (169): Program Exception - noncontinuable exception\r\r\n",
                   169,
                   0},
        EndingCase{"dump_flag", {{"mulqa_dump_flag", "1"}}, "x\r", 0, kRefused, 3, 0},
        EndingCase{"dump_flag_and_a_fault",
                   {{"mulqa_dump_flag", "1"}},
                   "",
                   SIGSEGV,
                   "forrtl: severe (157): Program Exception - access violation\r\r\n",
                   3,
                   0},
        EndingCase{"fault_while_editing",
                   {},
                   "",
                   SIGSEGV,
                   "forrtl: severe (157): Program Exception - access violation\r\r\n",
                   157,
                   0},
        EndingCase{"fault_left_to_the_system",
                   {{"FOR_IGNORE_EXCEPTIONS", "1"}},
                   "",
                   SIGSEGV,
                   "",
                   -1,
                   SIGSEGV},
        EndingCase{"sigterm", {}, "", SIGTERM, "", -1, SIGTERM},
        EndingCase{"sigalrm", {}, "", SIGALRM, "", -1, SIGALRM},
        EndingCase{"sigusr1", {}, "", SIGUSR1, "", -1, SIGUSR1},
        EndingCase{"sigusr2", {}, "", SIGUSR2, "", -1, SIGUSR2},
        EndingCase{"real_time_signal", {}, "", SIGRTMIN + 3, "", -1, SIGRTMIN + 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Every signal whose default action ends the process (those of the C library's table, and
// every real-time signal it leaves to programs, up to the last) first gives the terminal back
// while a line is edited, then ends the process by itself. SIGPIPE and SIGXFSZ, which the
// program ignores so that a write fails instead, change nothing.
TEST(TerminatingSignals, EachGivesTheTerminalBackAndEndsTheRunByItself) {
  std::vector<int> ending = {SIGABRT, SIGUSR1,   SIGUSR2, SIGALRM, SIGTERM,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS};
#ifdef SIGSTKFLT
  ending.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  ending.push_back(SIGPWR);
#endif
  if (kEveryRealTimeSignalArrives)
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) ending.push_back(real_time);
  for (int sent : ending) {
    SCOPED_TRACE("signal " + std::to_string(sent));
    TerminalSession session(editing_terminal());
    std::size_t from = 0;
    ASSERT_TRUE(answer(session, says::kYear, "20", from));
    ASSERT_TRUE(session.wait_for("20", 10000, from));
    kill(session.pid(), sent);
    RunResult r = session.finish();
    EXPECT_EQ(r.signal, sent);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(modes_as_found(session));
  }
  for (int ignored : {SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE("signal " + std::to_string(ignored));
    expect_line_goes_on_after(editing_terminal(), ignored);
  }
}

bool reaches_state(pid_t pid, char state) {
  for (int i = 0; i < 1000; ++i) {
    if (main_thread_state(pid) == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The stop key as a shell's job: stopped, the terminal is as found; continued (fg), the
// line is drawn again and editing goes on.
TEST(StopKey, StopsWithTheTerminalAsFoundAndContinuesTheLine) {
  TerminalOptions options = editing_terminal();
  options.job_control = true;
  TerminalSession session(options);
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "20", from));
  ASSERT_TRUE(session.wait_for("20", 10000, from));
  kill(session.pid(), SIGTSTP);
  ASSERT_TRUE(reaches_state(session.pid(), 'T'));
  EXPECT_TRUE(modes_as_found(session));

  from = session.screen().size();
  kill(session.pid(), SIGCONT);
  ASSERT_TRUE(session.wait_for("20", 10000, from)) << "the line was not drawn again";
  std::optional<termios> editing = session.modes();
  ASSERT_TRUE(editing);
  EXPECT_FALSE(same_modes(*editing, session.modes_at_start())) << "not editing again";
  session.type("07\r");
  ASSERT_TRUE(session.wait_for(says::kMonth, 10000, from)) << session.screen();
  session.type("\x03");
  RunResult r = session.finish();
  EXPECT_EQ(r.err, event_report("control-C"));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(modes_as_found(session));
}

// ~/.editrc applies: in vi mode, escape, 0 and x delete the first character.
TEST(EditorSettings, TheUsersEditrcApplies) {
  const std::string keys =
      "x2007\x1b"
      "0x\r";
  ScratchDirectory vi_home;
  write_file(vi_home.path + "/.editrc", "bind -v\n");
  TerminalSession vi(editing_terminal({{"HOME", vi_home.path}}));
  std::size_t from = 0;
  ASSERT_TRUE(answer(vi, says::kYear, keys, from));
  ASSERT_TRUE(vi.wait_for(says::kMonth, 10000, from)) << vi.screen();
  vi.type("\x03");
  EXPECT_EQ(vi.finish().exit_status, 0);

  ScratchDirectory plain_home;
  TerminalSession emacs(editing_terminal({{"HOME", plain_home.path}}));
  from = 0;
  ASSERT_TRUE(answer(emacs, says::kYear, keys, from));
  RunResult r = emacs.finish();
  EXPECT_EQ(report_line(r.err), kRefused);
}

// Where nothing is edited, the bytes of the cursor keys reach the answer, as they always did.
struct PlainCase {
  const char* name;
  std::map<std::string, std::string> environment;
  bool output_to_pipe;
  bool without_library;
  int descriptors = 0;  // the run's limit on open descriptors (ulimit -n); 0: as inherited
};
void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }
class PlainReading : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainReading, TakesTheCursorKeysBytesIntoTheAnswer) {
  const PlainCase& c = GetParam();
  ScratchDirectory libraries;
  TerminalOptions options;
  options.environment = c.environment;
  if (c.output_to_pipe) options.output = Output::Pipe;
  if (c.without_library) {
    write_file(libraries.path + "/libedit.so.2", "");  // a library that cannot be loaded
    options.environment["LD_LIBRARY_PATH"] = libraries.path;
  }
  if (c.descriptors != 0) {
    if (memory_is_instrumented())
      GTEST_SKIP() << "the sanitizers' and valgrind's run-time need descriptors of their own";
    if (!kFewDescriptorsRunTheProgram)
      GTEST_SKIP() << "qemu-user cannot open its own libraries under a limit of four descriptors";
    options.program = "/bin/sh";
    // Descriptor 3, when the tests inherited one there (from make or ctest), is freed first:
    // the limit is on the numbers a new descriptor may take.
    options.arguments = {
        "-c", "exec 3>&- && ulimit -n " + std::to_string(c.descriptors) + " && exec \"$0\"",
        JDCONVERT_PROGRAM};
  }
  TerminalSession session(options);
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "207" + times(2, kLeft) + "0\r", from, Reading::Plain));
  RunResult r = session.finish();
  EXPECT_EQ(report_line(r.err), kRefused);
  EXPECT_EQ(r.exit_status, 59);
  EXPECT_TRUE(modes_as_found(session));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PlainReading,
    ::testing::Values(
        PlainCase{"no_term", {}, false, false},
        PlainCase{"dumb_term", {{"TERM", "dumb"}}, false, false},
        PlainCase{"dumb_term_with_terminfo",
                  {{"TERM", "dumb"}, {"TERMINFO", "/usr/share/terminfo"}},
                  false,
                  false},
        PlainCase{"dumb_term_with_term_program",
                  {{"TERM", "dumb"}, {"TERM_PROGRAM", "xterm"}},
                  false,
                  false},
        PlainCase{"terminfo_without_term", {{"TERMINFO", "/usr/share/terminfo"}}, false, false},
        PlainCase{"term_program_without_term", {{"TERM_PROGRAM", "xterm"}}, false, false},
        // The library loads, but no descriptor is left for the editor's own streams.
        PlainCase{"no_descriptor_for_the_editor", {{"TERM", "xterm"}}, false, false, 4},
        PlainCase{"output_to_a_pipe", {{"TERM", "xterm"}}, true, false},
        PlainCase{"no_library", {{"TERM", "xterm"}}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The library is loaded by the first edited line only: a run on pipes never loads it.
bool maps_library(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find("/libedit.so") != std::string::npos;
}

TEST(LibraryLoading, OnlyWhenALineIsEdited) {
  int input[2], output[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], 0);
    dup2(output[1], 1);
    int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, 2);
    char* argv[] = {const_cast<char*>(JDCONVERT_PROGRAM), nullptr};
    char term[] = "TERM=xterm";
    char* envp[] = {term, nullptr};
    execve(argv[0], argv, envp);
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  std::string shown;
  char buffer[4096];
  while (shown.find(says::kYear) == std::string::npos) {
    ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_TRUE(reaches_state(pid, 'S'));  // waiting for the answer
  EXPECT_FALSE(maps_library(pid));
  close(input[1]);
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 24);

  TerminalSession session(editing_terminal());
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "2", from));
  ASSERT_TRUE(session.wait_for("2", 10000, from));
  EXPECT_TRUE(maps_library(session.pid()));
}

}  // namespace
}  // namespace jdtest
