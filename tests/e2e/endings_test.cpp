// Every way the run can be ended from outside while the program waits for the year, with its
// records collected or written: the console events, and the fault signals sent to the process,
// on a pipe and on a terminal, with the output going to a pipe, to /dev/full, to a pipe whose
// reader has gone or to a FOR_PRINT file. Each run ends, with the exact report lines and exit
// status; a closing of the units that fails is reported and decides the status. And a second
// ending that comes while the first one runs: the first decides.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <string>
#include <vector>

#include "dialogue_transcript.h"
#include "report_runs.h"
#include "support/emulation.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/terminal_session.h"

namespace jdtest {
namespace {

using report::Report;

struct Cause {
  const char* name;
  int signal_number;
  std::string report_line;  // the cause's own report
  bool traceback;
  int status;  // the exit status when the units close without failing
};

std::string event_line(const std::string& name) {
  return "forrtl: error (200): program aborting due to " + name + " event\r\r\n";
}

const Cause kCauses[] = {
    {"SIGINT", SIGINT, event_line("control-C"), false, 0},
    {"SIGQUIT", SIGQUIT, event_line("control-BREAK"), false, 1},
    {"SIGHUP", SIGHUP, event_line("window-CLOSE"), false, 2},
    {"SIGSEGV", SIGSEGV, report::severe_line(157, "Program Exception - access violation"), true,
     157},
    {"SIGBUS", SIGBUS, report::severe_line(167, "Program Exception - in page error"), true, 167},
    {"SIGILL", SIGILL, report::severe_line(168, "Program Exception - illegal instruction"), true,
     168},
    // Sent, it carries no floating-point detail: an invalid operation, of severity error, after
    // which the run ends normally.
    {"SIGFPE", SIGFPE, "forrtl: error (65): floating invalid\r\r\n", true, 0},
    {"SIGTRAP", SIGTRAP, report::severe_line(159, "Program Exception - breakpoint"), true, 159},
};

struct EndingCase {
  Input input;  // a pipe, or a terminal
  const Cause* cause;
  // Where the dialogue goes: the standard output's pipe, /dev/full, a pipe without reader, or
  // the file FOR_PRINT names (the standard output then left to the pipe or the terminal).
  Output output;
  bool buffered;
};

const char* name_of(Output output) {
  switch (output) {
    case Output::Pipe: return "ToAPipe";
    case Output::Full: return "ToDevFull";
    case Output::PipeWithoutReader: return "ToAPipeWithoutReader";
    case Output::File: return "ToAForPrintFile";
    default: break;
  }
  return "";
}

std::string name_of(const EndingCase& c) {
  return std::string(c.input == Input::Pipe ? "OnAPipe" : "OnATerminal") + "_" + c.cause->name +
         "_" + name_of(c.output) + (c.buffered ? "_Buffered" : "_Unbuffered");
}
void PrintTo(const EndingCase& c, std::ostream* out) { *out << name_of(c); }

std::vector<EndingCase> every_ending() {
  std::vector<EndingCase> cases;
  for (Input input : {Input::Pipe, Input::Terminal})
    for (const Cause& cause : kCauses)
      for (Output output : {Output::Pipe, Output::Full, Output::PipeWithoutReader, Output::File})
        for (bool buffered : {false, true}) cases.push_back({input, &cause, output, buffered});
  return cases;
}

bool output_fails(Output output) {
  return output == Output::Full || output == Output::PipeWithoutReader;
}

// What the dialogue has shown when it waits for the year.
std::string shown_before_the_year() { return banner_bytes() + record(std::string(says::kYear)); }

struct Ending {
  RunResult result;
  std::string output;  // what the output received: the pipe, or the FOR_PRINT file
};

Ending run_on_a_pipe(const EndingCase& c, const std::map<std::string, std::string>& environment) {
  RunOptions o;
  o.input_stays_open = true;  // nothing typed yet, and the writer is still there
  o.environment = environment;
  o.output_kind = c.output == Output::File ? Output::Pipe : c.output;
  RunningProgram program(o);
  if (program.wait_until_waiting_or_ended()) program.signal(c.cause->signal_number);
  // The input stays open until the end: its end would be a second ending of the main thread's.
  program.wait_until_ended();
  Ending ending;
  ending.result = program.finish();
  ending.output = ending.result.out;
  return ending;
}

// On the terminal the events come from its keys and its hang-up, the faults from kill.
Ending run_on_a_terminal(const EndingCase& c,
                         const std::map<std::string, std::string>& environment) {
  TerminalOptions o;
  o.environment = environment;
  o.output = c.output == Output::File ? Output::Terminal : c.output;
  TerminalSession session(o);
  if (waiting_for_an_answer(session.pid())) {
    switch (c.cause->signal_number) {
      case SIGINT: session.type("\x03"); break;
      case SIGQUIT: session.type("\x1c"); break;
      case SIGHUP: session.hang_up(); break;
      default: kill(session.pid(), c.cause->signal_number);
    }
  }
  Ending ending;
  ending.result = session.finish();
  ending.output = ending.result.out;
  return ending;
}

class EveryEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EveryEnding, EndsWithItsReportsAndStatus) {
  const EndingCase& c = GetParam();
  if (!kSentFaultSignalsArrive &&
      (c.cause->signal_number == SIGSEGV || c.cause->signal_number == SIGBUS))
    GTEST_SKIP() << kWhySentFaultSignalsMayNotArrive;
  std::map<std::string, std::string> environment;
  if (c.buffered) environment["FORT_BUFFERED"] = "yes";
  const std::string for_print = make_temporary_directory() + "/dialogo.txt";
  if (c.output == Output::File) environment["FOR_PRINT"] = for_print;

  Ending ending =
      c.input == Input::Pipe ? run_on_a_pipe(c, environment) : run_on_a_terminal(c, environment);
  if (c.output == Output::File) ending.output = read_file(for_print);

  const std::string write_error = report::unit_line(38, "error during write", -1, "CONOUT$");
  std::vector<Report> reports;
  int status = c.cause->status;
  if (output_fails(c.output) && !c.buffered) {
    // The first record fails as it is written, before anything can end the run from outside.
    const std::string system_message =
        c.output == Output::Full ? "forrtl: No space left on device\r\r\n" : report::kBrokenPipe;
    reports.push_back({system_message + write_error});
    status = 38;
  } else {
    reports.push_back({c.cause->report_line, c.cause->traceback});
    if (output_fails(c.output)) {
      // The collected records fail as the end of the run writes them.
      reports.push_back({write_error});
      status = 38;
    }
  }
  EXPECT_TRUE(report::is_reports(ending.result.err, reports));
  EXPECT_EQ(ending.result.exit_status, status);
  if (!output_fails(c.output)) {
    EXPECT_EQ(ending.output, shown_before_the_year());
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, EveryEnding, ::testing::ValuesIn(every_ending()),
                         [](const auto& info) { return name_of(info.param); });

// The run's records wait in the buffer, and the output pipe is full: whoever begins the
// ending first is blocked in writing them until the test reads the pipe.
RunOptions with_a_full_output_pipe() {
  RunOptions o;
  o.output_pipe_full = true;
  o.environment = {{"FORT_BUFFERED", "yes"}};
  return o;
}

const std::string kEndOfInputReport = report::kBrokenPipe + report::kEndOfInput;

// The main thread's end of input began the ending; what comes while its records wait to be
// written (an interrupt, which reports its event; a fault signal sent, which adds nothing)
// leaves the first ending's report and status, and its records are written.
TEST(SecondEnding, WhatComesWhileTheMainThreadEndsLeavesItsStatus) {
  const struct {
    const char* what;
    int signal_number;
    std::vector<Report> reports;
  } cases[] = {
      {"an interrupt", SIGINT, {{kEndOfInputReport}, {event_line("control-C"), false}}},
      {"a fault signal", SIGSEGV, {{kEndOfInputReport}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.signal_number == SIGSEGV && !kSentFaultSignalsArrive)
      GTEST_SKIP() << kWhySentFaultSignalsMayNotArrive;
    RunOptions o = with_a_full_output_pipe();
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_asleep_in(SYS_write, report::kCorrelation));
    program.signal(c.signal_number);
    if (c.signal_number == SIGINT) {
      ASSERT_TRUE(
          program.watch_until([&] { return program.err().find("(200)") != std::string::npos; }));
    } else {
      // The handler returns into the write, which goes on.
      ASSERT_TRUE(program.wait_until_asleep_in(SYS_write, report::kCorrelation));
    }
    program.release_output();
    RunResult r = program.finish();
    EXPECT_TRUE(report::is_reports(r.err, c.reports));
    EXPECT_EQ(r.exit_status, 24);
    EXPECT_EQ(r.out, shown_before_the_year());
  }
}

// The interrupt began the ending; what the main thread meets while the event's records wait to
// be written (its end of input, a fault signal) is reported, and the event's status stands.
// The pipe takes the records when its reader goes on within the second the event waits.
TEST(SecondEnding, WhatTheMainThreadMeetsWhileAnEventEndsLeavesTheEventsStatus) {
  const struct {
    const char* what;
    int fault;  // 0: the input ends
    Report report;
  } cases[] = {
      {"the end of the input", 0, {kEndOfInputReport}},
      {"a fault signal",
       SIGSEGV,
       {report::severe_line(157, "Program Exception - access violation")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fault != 0 && !kSentFaultSignalsArrive) GTEST_SKIP() << kWhySentFaultSignalsMayNotArrive;
    RunOptions o = with_a_full_output_pipe();
    o.input_stays_open = true;
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_waiting_for_input());
    program.signal(SIGINT);
    // The event's records wait for room in the pipe.
    ASSERT_TRUE(program.wait_until_asleep_in(SYS_ppoll, "(200)"));
    if (c.fault != 0)
      program.signal(c.fault);
    else
      program.close_input();
    ASSERT_TRUE(program.watch_until(
        [&] { return program.err().find(report::kCorrelation) != std::string::npos; }));
    program.release_output();
    RunResult r = program.finish();
    EXPECT_TRUE(report::is_reports(r.err, {{event_line("control-C"), false}, c.report}));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, shown_before_the_year());
  }
}

// Bytes a run wrote, which must be a prefix of what the undisturbed run writes: no record
// twice, nothing that is no record of the run.
::testing::AssertionResult is_prefix_of(const std::string& written, const std::string& whole) {
  if (written.size() <= whole.size() && whole.compare(0, written.size(), written) == 0)
    return ::testing::AssertionSuccess();
  std::size_t same = 0;
  while (same < written.size() && same < whole.size() && written[same] == whole[same]) ++same;
  return ::testing::AssertionFailure() << written.size() << " bytes written, the first " << same
                                       << " of them as the undisturbed run's";
}

// The main thread writes its collected records into a pipe that is full; the interrupt that
// comes then ends the run, and the records reach the pipe once, when its reader goes on.
TEST(EventEnding, RecordsTheMainThreadIsWritingAreWrittenOnce) {
  const Conversation c = many_conversions(40);
  RunOptions o = with_a_full_output_pipe();
  o.input = c.input();
  o.input_stays_open = true;  // no end of input: the interrupt alone ends the run
  RunningProgram program(o);
  ASSERT_TRUE(program.wait_until_asleep_in(SYS_write, ""));
  program.signal(SIGINT);
  ASSERT_TRUE(
      program.watch_until([&] { return program.err().find("(200)") != std::string::npos; }));
  program.release_output();
  RunResult r = program.finish();
  EXPECT_TRUE(report::is_reports(r.err, {{event_line("control-C"), false}}));
  EXPECT_EQ(r.exit_status, 0);
  const std::string written = r.out;
  EXPECT_GE(written.size(), 8192u - 268u);  // the records the main thread was writing
  EXPECT_TRUE(is_prefix_of(written, c.output()));
}

// The collected records wait to be written into a pipe that nobody reads any more: by the
// main thread's end of the run, or by the quit key's own ending while the main thread waits
// for an answer. The event still ends the run, with its report, and the records that the pipe
// does not take are lost. The first ending decides the status: the normal end's (0) that the
// main thread began, or the quit key's own (1).
TEST(EventEnding, EndsTheRunWhateverWaitsForTheOutput) {
  const struct {
    const char* what;
    std::string input;
    bool input_stays_open;
    int status;
  } cases[] = {
      {"the main thread's last write", one_conversion().input(), false, 0},
      {"the event's own write", "", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions o = with_a_full_output_pipe();
    o.input = c.input;
    o.input_stays_open = c.input_stays_open;
    o.time_limit_ms = 10000;
    RunningProgram program(o);
    if (c.input_stays_open) {
      ASSERT_TRUE(program.wait_until_waiting_for_input());
    } else {
      ASSERT_TRUE(program.wait_until_asleep_in(SYS_write, ""));
    }
    program.signal(SIGQUIT);
    program.wait_until_ended();  // the time limit fails the test when it never comes
    RunResult r = program.finish();
    EXPECT_TRUE(report::is_reports(r.err, {{event_line("control-BREAK"), false}}));
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(is_prefix_of(r.out, one_conversion().output()));
  }
}

// A log file that cannot be opened at once (a FIFO without a reader) is skipped: the report
// still reaches the error stream, and an interrupt still ends the run.
TEST(EventEnding, ALogFileWithoutReaderIsSkipped) {
  const std::string fifo = make_temporary_directory() + "/log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunOptions o;
  o.environment = {{"FOR_DIAGNOSTIC_LOG_FILE", fifo}};
  o.time_limit_ms = 10000;
  RunResult ended = run_program(o);
  EXPECT_TRUE(report::is_reports(ended.err, {{kEndOfInputReport}}));
  EXPECT_EQ(ended.exit_status, 24);

  o.input_stays_open = true;
  RunningProgram program(o);
  ASSERT_TRUE(program.wait_until_waiting_for_input());
  program.signal(SIGINT);
  program.wait_until_ended();  // the input stays open: its end would be a second ending
  RunResult r = program.finish();
  EXPECT_TRUE(report::is_reports(r.err, {{event_line("control-C"), false}}));
  EXPECT_EQ(r.exit_status, 0);
}

// Control-C is reported however the process is limited: with a stack limit far larger than
// the address space (the events' thread has a stack of its own size), and with no thread to
// be had at all (the event is then taken in a handler, on the thread it interrupts).
void expect_control_c_reported_under(const RunOptions& limited) {
  RunOptions o = limited;
  o.input_stays_open = true;
  RunningProgram program(o);
  // Without the events' thread, the main thread is the only one.
  ASSERT_TRUE(program.watch_until([&] { return main_thread_sleeps_in(program.pid(), SYS_read); }));
  program.signal(SIGINT);
  program.wait_until_ended();
  RunResult r = program.finish();
  EXPECT_TRUE(report::is_reports(r.err, {{event_line("control-C"), false}}));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.signal, 0);
}

TEST(EventEnding, IsReportedWithAStackLimitLargerThanTheAddressSpace) {
  if (memory_is_instrumented())
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit in such an address space";
  RunOptions o;
  o.stack_limit = std::uint64_t{256} << 20;
  o.address_space_limit = std::uint64_t{200000} << 10;
  expect_control_c_reported_under(o);
}

TEST(EventEnding, IsReportedWithoutItsThread) {
  if (!kOneThreadLimitsRunTheProgram) GTEST_SKIP() << kWhyNoOneThreadLimit;
  if (!can_run_unprivileged())
    GTEST_SKIP() << "a limit on threads binds an unprivileged user only, and none is here";
  RunOptions o;
  o.process_limit = 1;
  o.unprivileged = true;
  o.user_of_its_own = true;  // the limit counts the user's every process
  expect_control_c_reported_under(o);
}

// Without the events' thread, two events sent together: the handler of the first ends the run
// with its report and status, and the second, held back meanwhile, adds nothing. (Of two
// signals waiting at once, the lower is taken first: each pair is sent in that order.)
TEST(EventEnding, TwoTogetherWithoutItsThreadGiveTheFirstOnesReportAndStatus) {
  if (!kOneThreadLimitsRunTheProgram) GTEST_SKIP() << kWhyNoOneThreadLimit;
  if (!can_run_unprivileged())
    GTEST_SKIP() << "a limit on threads binds an unprivileged user only, and none is here";
  const struct {
    int first, second;
    const char* event;
    int status;
  } cases[] = {
      {SIGINT, SIGQUIT, "control-C", 0},
      {SIGHUP, SIGINT, "window-CLOSE", 2},
      {SIGHUP, SIGQUIT, "window-CLOSE", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    RunOptions o;
    o.process_limit = 1;
    o.unprivileged = true;
    o.user_of_its_own = true;
    o.input_stays_open = true;
    RunningProgram program(o);
    ASSERT_TRUE(
        program.watch_until([&] { return main_thread_sleeps_in(program.pid(), SYS_read); }));
    program.signal(c.first);
    program.signal(c.second);
    program.wait_until_ended();
    RunResult r = program.finish();
    EXPECT_TRUE(report::is_reports(r.err, {{event_line(c.event), false}}));
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.signal, 0);
  }
}

// A fault that comes inside the C library's one-time work ends the run with its report and
// the records collected so far: the ending does none of that work itself, which would wait
// for ever for the lock that the interrupted work holds. The probe raises the fault inside
// the first such work after the run-time's handlers are in place, and fails the run when the
// same work begins again.
#ifdef INTERRUPTED_SETUP_PROBE
constexpr const char* kInterruptedSetupProbe = INTERRUPTED_SETUP_PROBE;
#else
constexpr const char* kInterruptedSetupProbe = nullptr;
#endif
constexpr const char* kWhyNoProbe =
    "the probe is preloaded into the machine's own program only, without the sanitizers' "
    "run-time";

RunResult run_with_interrupted_setup(RunOptions o) {
  o.environment["LD_PRELOAD"] = kInterruptedSetupProbe;
  o.time_limit_ms = 10000;
  return run_program(o);
}

// The first real answer that the general conversion takes (an hour written with an exponent;
// a plain "12" goes the quick road, which holds no static) registers an exit function; the
// fault's ending closes the units.
TEST(FaultEnding, ComesInsideTheRegistrationOfAnExitFunction) {
  if (kInterruptedSetupProbe == nullptr) GTEST_SKIP() << kWhyNoProbe;
  Conversation c;
  c.date("2000", "1", "1").time("12e0", "0", "0");
  c.result(field(3, "2451545.00000000", 5)).another("n").closing();
  RunOptions o;
  o.input = c.input();
  o.environment = {{"FORT_BUFFERED", "yes"}};
  RunResult r = run_with_interrupted_setup(o);
  EXPECT_TRUE(report::is_reports(
      r.err, {{report::severe_line(157, "Program Exception - access violation"), true}}))
      << r.err;
  EXPECT_EQ(r.exit_status, 157);
  EXPECT_TRUE(r.out.starts_with(shown_before_the_year())) << r.out;
  EXPECT_TRUE(is_prefix_of(r.out, c.output()));
}

// The first report walks the stack: the unwinder is prepared before any fault can come, so
// that walk does no one-time work in which a fault could come.
TEST(FaultEnding, FindsTheStackWalkerPrepared) {
  if (kInterruptedSetupProbe == nullptr) GTEST_SKIP() << kWhyNoProbe;
  RunOptions o;
  o.input = one_conversion().input();
  o.output_kind = Output::Full;
  RunResult r = run_with_interrupted_setup(o);
  EXPECT_TRUE(
      report::is_reports(r.err, {{"forrtl: No space left on device\r\r\n" +
                                  report::unit_line(38, "error during write", -1, "CONOUT$")}}))
      << r.err;
  EXPECT_EQ(r.exit_status, 38);
}

}  // namespace
}  // namespace jdtest
