// The endings' promises about the collected records and the error stream, through the real
// program, with readers that come back after a chosen delay: whatever reaches a pipe is whole
// records, in order, at most once; the first ending decides the status; an event ends the run
// within about a second whatever its streams do, and what a stream does not take in time is
// dropped, not waited for. The output pipe starts full with one page of room, so that a long
// write is taken in part and then waits, as behind a reader that has fallen behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "dialogue_transcript.h"
#include "report_runs.h"
#include "support/emulation.h"
#include "support/process_state.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

using Clock = std::chrono::steady_clock;
using report::event_line;
using report::Report;

const std::string kEndOfInputReport = report::kBrokenPipe + report::kEndOfInput;

// A page, as the system's pipes hold their bytes: a write of collected records longer than
// that is taken in part and then waits.
constexpr std::size_t kPage = 4096;

// The records collected in the buffer before the main thread writes them (its 8192 bytes but
// the room for two of the longest records).
constexpr std::size_t kBlock = 8192 - 268;

RunOptions collected_into_a_full_pipe() {
  RunOptions o;
  o.environment = {{"FORT_BUFFERED", "yes"}};
  o.output_pipe_full = true;
  o.output_pipe_freed = kPage;
  o.time_limit_ms = 20000;
  return o;
}

// What the dialogue showed before it waited for its answer number `answers` (from 0), and the
// answers that came before.
std::string shown_before(const Conversation& c, std::size_t answers) {
  std::string shown;
  for (std::size_t i = 0; i <= answers; ++i) shown += c.exchanges()[i].shown;
  return shown;
}
std::string typed_before(const Conversation& c, std::size_t answers) {
  std::string typed;
  for (std::size_t i = 0; i < answers; ++i) typed += c.exchanges()[i].typed;
  return typed;
}

// Bytes that a run wrote: the undisturbed run's first records, each of them whole.
::testing::AssertionResult is_whole_records_of(const std::string& written,
                                               const std::string& whole) {
  std::size_t same = 0;
  while (same < written.size() && same < whole.size() && written[same] == whole[same]) ++same;
  if (same < written.size())
    return ::testing::AssertionFailure() << written.size() << " bytes written, the first " << same
                                         << " of them as the undisturbed run's";
  if (!written.empty() && !written.ends_with("\r\n"))
    return ::testing::AssertionFailure()
           << "the " << written.size() << " bytes written end inside a record";
  return ::testing::AssertionSuccess();
}

// Reads what the program writes for `ms` milliseconds, the output left held if it is.
void watch_for(RunningProgram& program, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  program.watch_until([&] { return Clock::now() >= until; });
}

bool reported(const RunningProgram& program, const std::string& text) {
  return program.err().find(text) != std::string::npos;
}

// A control-C, and the output read on `back_after_report_ms` after its report (-1: once the run
// has ended); false when the report never came.
bool interrupt_and_read_on(RunningProgram& program, int back_after_report_ms) {
  program.signal(SIGINT);
  if (!program.watch_until([&] { return reported(program, "(200)"); })) return false;
  if (back_after_report_ms >= 0)
    watch_for(program, back_after_report_ms);
  else
    program.wait_until_ended();
  program.release_output();
  return true;
}

// The main thread holds its collected records, blocked in writing them; a control-C then waits
// for them half a second at most. A reader back before that gets every record the main thread
// was writing; one back after it finds no record twice and none cut: what was lost is lost at
// a record boundary.
TEST(RecordsProtocol, AnEventWaitsForTheMainThreadsRecordsABoundedTime) {
  const struct {
    const char* what;
    int back_after_report_ms;  // -1: once the run has ended
  } cases[] = {
      {"a reader back 0.1 s after the report", 100},
      {"a reader back after the run has ended", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Conversation conversation = many_conversions(40);
    RunOptions o = collected_into_a_full_pipe();
    o.input = conversation.input();
    o.input_stays_open = true;  // no end of input: the interrupt alone ends the run
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_asleep_in(SYS_write, ""));
    ASSERT_TRUE(interrupt_and_read_on(program, c.back_after_report_ms));
    RunResult r = program.finish();
    EXPECT_TRUE(report::is_reports(r.err, {{event_line("control-C"), false}}));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(is_whole_records_of(r.out, conversation.output()));
    if (c.back_after_report_ms >= 0) {
      EXPECT_GE(r.out.size(), kBlock);
    }
  }
}

// The end of the answers began the ending (condition 24), and the main thread writes its
// records into the pipe when the control-C comes: the first ending decides the status. A
// reader back at once or within the event's wait for the main thread gets the whole dialogue,
// and the run ends as soon as the main thread has written it; one back later finds whole
// records, and the run ended by the event's thread with the status 24 all the same.
TEST(RecordsProtocol, AnEventDuringTheMainThreadsEndingKeepsItsStatus) {
  const struct {
    const char* what;
    int back_after_report_ms;  // -1: once the run has ended
  } cases[] = {
      {"a reader that takes the records at once", 0},
      {"a reader back 0.3 s later", 300},
      {"a reader back after the run has ended", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // More than a page, less than a block: all of it waits for the end of the run.
    const Conversation conversation = many_conversions(25);
    const std::size_t last = conversation.exchanges().size() - 1;  // the final "n" never comes
    RunOptions o = collected_into_a_full_pipe();
    o.input = typed_before(conversation, last);
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_asleep_in(SYS_write, report::kCorrelation));
    const auto signalled = Clock::now();
    ASSERT_TRUE(interrupt_and_read_on(program, c.back_after_report_ms));
    program.wait_until_ended();
    const auto ended_after = Clock::now() - signalled;
    RunResult r = program.finish();
    EXPECT_TRUE(report::is_reports(r.err, {{kEndOfInputReport}, {event_line("control-C"), false}}));
    EXPECT_EQ(r.exit_status, 24);
    if (c.back_after_report_ms >= 0) {
      EXPECT_EQ(r.out, shown_before(conversation, last));
    } else {
      EXPECT_TRUE(is_whole_records_of(r.out, conversation.output()));
    }
    if (c.back_after_report_ms == 0 && !memory_is_instrumented()) {
      // Well before the 0.75 s that the event leaves the main thread to end the run (the
      // sanitizers' own end of the process takes longer).
      EXPECT_LT(ended_after, std::chrono::milliseconds(600));
    }
  }
}

// The control-C's ending writes the records it took into a pipe that is slow to take them,
// while the answers go on: the main thread, which collects more, writes none of them, and its
// end of the run neither reports nor decides anything.
TEST(RecordsProtocol, TheMainThreadWritesNothingMoreOnceTheEventHasTheRecords) {
  const Conversation conversation = many_conversions(200);
  const std::size_t first = 7 * 10 + 1;  // ten conversions, and the next year asked for
  RunOptions o = collected_into_a_full_pipe();
  o.output_pipe_freed = 0;
  o.input = typed_before(conversation, first);
  o.input_stays_open = true;
  RunningProgram program(o);
  ASSERT_TRUE(program.wait_until_waiting_for_input());
  program.signal(SIGINT);
  ASSERT_TRUE(program.wait_until_asleep_in(SYS_ppoll, "(200)"));  // the records wait for room
  program.send(conversation.input().substr(o.input.size()));
  // The main thread has filled its buffer again and, finding the records taken, sleeps.
  ASSERT_TRUE(program.watch_until(
      [&] { return !asleep_in_a_read(program.pid()) && main_thread_state(program.pid()) == 'S'; }));
  watch_for(program, 100);
  program.release_output();
  RunResult r = program.finish();
  EXPECT_TRUE(report::is_reports(r.err, {{event_line("control-C"), false}}));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, shown_before(conversation, first));
}

// A program exception while the main thread writes its records into a pipe that is slow to
// take them ends the run with its report and status, and what reached the pipe is whole
// records.
TEST(RecordsProtocol, AProgramExceptionWhileTheMainThreadWritesItsRecords) {
  if (!kSentFaultSignalsArrive) GTEST_SKIP() << kWhySentFaultSignalsMayNotArrive;
  const Conversation conversation = many_conversions(40);
  RunOptions o = collected_into_a_full_pipe();
  o.input = conversation.input();
  o.input_stays_open = true;
  RunningProgram program(o);
  ASSERT_TRUE(program.wait_until_asleep_in(SYS_write, ""));
  program.signal(SIGSEGV);
  ASSERT_TRUE(program.watch_until([&] { return reported(program, report::kCorrelation); }));
  program.release_output();
  RunResult r = program.finish();
  EXPECT_TRUE(report::is_reports(
      r.err, {{report::severe_line(157, "Program Exception - access violation"), true}}));
  EXPECT_EQ(r.exit_status, 157);
  EXPECT_TRUE(is_whole_records_of(r.out, conversation.output()));
}

// A FIFO that the test holds open for reading, full to its last page, as a log whose reader
// has fallen behind or stopped.
class FullFifo {
 public:
  FullFifo() : name_(make_temporary_directory() + "/log") {
    EXPECT_EQ(mkfifo(name_.c_str(), 0600), 0);
    reader_ = open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = open(name_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string page(kPage, '#');
    while (write(writer, page.data(), page.size()) > 0) filler_ += page.size();
    close(writer);
  }
  ~FullFifo() { close(reader_); }
  const std::string& name() const { return name_; }
  // What the log received after the filler, so far.
  std::string read_on() {
    std::string bytes;
    char piece[65536];
    for (ssize_t n; (n = read(reader_, piece, sizeof piece)) > 0;) bytes.append(piece, n);
    const std::size_t filler = std::min(filler_, bytes.size());
    filler_ -= filler;
    return bytes.substr(filler);
  }

 private:
  std::string name_;
  int reader_ = -1;
  std::size_t filler_ = 0;
};

// The log FIFO's reader is behind: it reads on 0.3 s after the control-C, and the log
// receives the whole report.
TEST(RecordsProtocol, ALogFifoWhoseReaderIsBehindReceivesTheWholeReport) {
  FullFifo log;
  RunOptions o;
  o.environment = {{"FOR_DIAGNOSTIC_LOG_FILE", log.name()}};
  o.input_stays_open = true;
  o.time_limit_ms = 20000;
  RunningProgram program(o);
  ASSERT_TRUE(program.wait_until_waiting_for_input());
  program.signal(SIGINT);
  watch_for(program, 300);
  const std::string line = event_line("control-C");
  std::string logged;
  program.watch_until([&] {
    logged += log.read_on();
    return logged.size() >= line.size();
  });
  program.wait_until_ended();  // the input stays open: its end would be a second ending
  RunResult r = program.finish();
  EXPECT_EQ(logged, line);
  EXPECT_TRUE(report::is_reports(r.err, {{line, false}}));
  EXPECT_EQ(r.exit_status, 0);
}

// Every stream that the control-C's ending writes to takes nothing any more (its reader has
// stopped): the ending drops what they will not take and ends the run within about a second,
// with the status of control-C. What reaches a stream is whole lines.
TEST(RecordsProtocol, AnEventEndsTheRunWhateverItsStreamsDo) {
  enum class Stopped { ErrorPipe, ErrorsJoinOutput, LogOnStdout, ErrorStreamOnStdout, LogFifo };
  const struct {
    const char* what;
    Stopped stopped;
  } cases[] = {
      {"the error stream a full pipe", Stopped::ErrorPipe},
      {"the error stream joined to a full output pipe (2>&1)", Stopped::ErrorsJoinOutput},
      {"FOR_DIAGNOSTIC_LOG_FILE naming /dev/stdout, a full pipe", Stopped::LogOnStdout},
      {"FORT0 naming /dev/stdout, a full pipe", Stopped::ErrorStreamOnStdout},
      {"a log FIFO whose reader stopped", Stopped::LogFifo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FullFifo log;
    RunOptions o;
    o.environment = {{"FORT_BUFFERED", "yes"}};
    o.input = one_conversion().input().substr(0, 5);  // the year: a record collected after it
    o.input_stays_open = true;
    o.time_limit_ms = 20000;
    std::string line = event_line("control-C");
    switch (c.stopped) {
      case Stopped::ErrorPipe: o.error_pipe_full = true; break;
      case Stopped::ErrorsJoinOutput:
        o.errors_join_output = true;
        o.output_pipe_full = true;
        break;
      case Stopped::LogOnStdout:
        o.environment["FOR_DIAGNOSTIC_LOG_FILE"] = "/dev/stdout";
        o.output_pipe_full = true;
        break;
      case Stopped::ErrorStreamOnStdout:
        o.environment["FORT0"] = "/dev/stdout";
        o.output_pipe_full = true;
        break;
      case Stopped::LogFifo: o.environment["FOR_DIAGNOSTIC_LOG_FILE"] = log.name(); break;
    }
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_waiting_for_input());
    const auto signalled = Clock::now();
    program.signal(SIGINT);
    program.wait_until_ended();
    const auto ended_after = Clock::now() - signalled;
    RunResult r = program.finish();
    EXPECT_LT(ended_after, std::chrono::milliseconds(2500)) << "the ending waited on a stream";
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(log.read_on(), "");
    const bool error_stream_stopped = c.stopped == Stopped::ErrorPipe ||
                                      c.stopped == Stopped::ErrorsJoinOutput ||
                                      c.stopped == Stopped::ErrorStreamOnStdout;
    if (!error_stream_stopped) {
      EXPECT_TRUE(report::is_reports(r.err, {{line, false}}));
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

// The end of the answers while the quit key's ending runs: the main thread's report of it (the
// system's line with the report line, in one write; then its traceback, in another) comes
// whole or not at all, before or after the event's, and never leaves the system's line alone.
// When the event's ending ends the process while the main thread walks its stack (a slow
// processor, an emulated one), the report's lines come without the traceback; when the main
// thread ends the process before the events' thread has taken the signal, its report alone
// comes, with its status, as for a key pressed as the run ended. The two threads race: many
// runs.
TEST(RecordsProtocol, TheEndOfTheAnswersDuringAnEventAddsItsWholeReportOrNothing) {
  const Report event{event_line("control-BREAK"), false};
  const Report end_of_input{kEndOfInputReport};
  const Report end_of_input_lines{kEndOfInputReport, false};
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    RunOptions o;
    o.input_stays_open = true;
    o.time_limit_ms = 20000;
    RunningProgram program(o);
    ASSERT_TRUE(program.wait_until_waiting_for_input());
    program.signal(SIGQUIT);
    program.close_input();
    program.wait_until_ended();
    RunResult r = program.finish();
    const bool main_thread_first = r.exit_status == 24;
    EXPECT_TRUE(report::is_reports(r.err, {event}) ||
                report::is_reports(r.err, {event, end_of_input}) ||
                report::is_reports(r.err, {event, end_of_input_lines}) ||
                report::is_reports(r.err, {end_of_input, event}) ||
                (main_thread_first && report::is_reports(r.err, {end_of_input})))
        << r.err;
    if (main_thread_first) {
      EXPECT_TRUE(r.err.find(report::kEndOfInput) != std::string::npos);
    } else {
      EXPECT_EQ(r.exit_status, 1);
    }
  }
}

}  // namespace
}  // namespace jdtest
