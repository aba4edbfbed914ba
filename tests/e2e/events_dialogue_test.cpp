// Console events during the conversation, on a terminal: at every prompt the interrupt key,
// the quit key and the hang-up end the run with their report and status, and what the
// dialogue had written stays written. Also the normal end around the conversation.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "report_runs.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/terminal_session.h"

namespace {

using jdtest::RunResult;
using jdtest::TerminalOptions;
using jdtest::TerminalSession;

// Each prompt of one conversation, and the answer that leads past it.
struct Step {
  const char* prompt;
  const char* answer;
};
const Step kConversation[] = {
    {"Anno? [dopo il -4713]", "2007\n"}, {"Mese? [numero di 1 a 12]", "10\n"},
    {"Giorno? [numero]", "15\n"},        {"Ora? [0-24]", "12\n"},
    {"Minuto? [0-59]", "30\n"},          {"Secondo? [maggiore di 00.000000]", "0\n"},
    {"Altra conversione?[s/n]", "n\n"},
};
constexpr int kPrompts = sizeof kConversation / sizeof kConversation[0];

std::string event_report(const std::string& name) {
  return "forrtl: error (200): program aborting due to " + name + " event\r\r\n";
}

// Answers the prompts before prompt `stop` and waits for prompt `stop` itself.
::testing::AssertionResult reach_prompt(TerminalSession& session, int stop) {
  for (int i = 0; i <= stop; ++i) {
    if (!session.wait_for(kConversation[i].prompt))
      return ::testing::AssertionFailure()
             << "no prompt " << kConversation[i].prompt << " in " << session.screen();
    if (i < stop) session.type(kConversation[i].answer);
  }
  return ::testing::AssertionSuccess();
}

struct EventCase {
  const char* name;
  const char* key;  // nullptr: the terminal hangs up
  int status;
};
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

const EventCase kEvents[] = {
    {"control-C", "\x03", 0},
    {"control-BREAK", "\x1c", 1},
    {"window-CLOSE", nullptr, 2},
};

class EventAtPrompt : public ::testing::TestWithParam<std::tuple<EventCase, int>> {};

TEST_P(EventAtPrompt, EndsTheRunWithTheEventsReportAndNumber) {
  const auto& [event, prompt] = GetParam();
  TerminalSession session;
  ASSERT_TRUE(reach_prompt(session, prompt));
  if (event.key != nullptr)
    session.type(event.key);
  else
    session.hang_up();
  RunResult r = session.finish();
  EXPECT_EQ(r.err, event_report(event.name));  // the report line alone: no traceback
  EXPECT_EQ(r.exit_status, event.status);
}

INSTANTIATE_TEST_SUITE_P(Prompts, EventAtPrompt,
                         ::testing::Combine(::testing::ValuesIn(kEvents),
                                            ::testing::Range(0, kPrompts)),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param).name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name + "_at_prompt_" + std::to_string(std::get<1>(info.param));
                         });

TEST(EventDuringConversation, IgnoringExceptionsChangesNothing) {
  TerminalOptions options;
  options.environment["FOR_IGNORE_EXCEPTIONS"] = "true";
  TerminalSession session(options);
  ASSERT_TRUE(reach_prompt(session, 2));
  session.type("\x03");
  RunResult r = session.finish();
  EXPECT_EQ(r.err, event_report("control-C"));
  EXPECT_EQ(r.exit_status, 0);
}

// Started with the interrupt ignored (as under nohup), the interrupt key is declined at
// every prompt and the conversation goes on to its normal end.
TEST(EventDuringConversation, InheritedIgnoreOfTheInterruptDeclinesTheKey) {
  TerminalOptions options;
  options.ignore_interrupt = true;
  TerminalSession session(options);
  for (const Step& step : kConversation) {
    ASSERT_TRUE(session.wait_for(step.prompt)) << session.screen();
    session.type("\x03");
    session.type(step.answer);
  }
  ASSERT_TRUE(session.wait_for("2007. Corvanel."));
  RunResult r = session.finish();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

// Started with the hang-up ignored (as under nohup), the terminal's hang-up is no event: the
// read it wakes ends the run at once with the read's own condition, in plain reading as
// while a line is edited.
TEST(EventDuringConversation, InheritedIgnoreOfTheHangUpEndsTheRunAtOnce) {
  for (const char* term : {"dumb", "xterm"}) {
    SCOPED_TRACE(term);
    TerminalOptions options;
    options.ignored_signals = {SIGHUP};
    options.environment["TERM"] = term;
    TerminalSession session(options);
    ASSERT_TRUE(reach_prompt(session, 1));
    session.hang_up();
    RunResult r = session.finish(2000);  // a run that waits for an event fails here
    EXPECT_TRUE(jdtest::report::is_report(
        r.err, "forrtl: Input/output error\r\r\n" +
                   jdtest::report::unit_line(39, "error during read", -4, "CONIN$")));
    EXPECT_EQ(r.exit_status, 39);
  }
}

// Records collected in the output buffer are written by the event's end of the run.
TEST(EventDuringConversation, CollectedRecordsAreWrittenBeforeTheRunEnds) {
  TerminalOptions options;
  options.output = jdtest::Output::Pipe;
  options.environment["FORT_BUFFERED"] = "yes";
  TerminalSession session(options);
  ASSERT_TRUE(jdtest::waiting_for_an_answer(session.pid()));
  session.type("\x03");
  RunResult r = session.finish();
  const std::string year_prompt = jdtest::record(kConversation[0].prompt);
  ASSERT_GE(r.out.size(), year_prompt.size());
  EXPECT_EQ(r.out.substr(r.out.size() - year_prompt.size()), year_prompt);
  EXPECT_EQ(r.out.rfind(" Questo programma chiede", 0), 0u) << r.out;
  EXPECT_EQ(r.err, event_report("control-C"));
  EXPECT_EQ(r.exit_status, 0);
}

// A normal run: the banner is the first thing written and the closing line the last, and
// arguments on the command line change nothing.
TEST(NormalEnd, NothingBeforeTheBannerNothingAfterTheClosingLine) {
  std::string answers;
  for (const Step& step : kConversation) answers += step.answer;
  jdtest::RunOptions plain;
  plain.input = answers;
  RunResult r = jdtest::run_program(plain);
  EXPECT_EQ(r.out.rfind(" Questo programma chiede", 0), 0u) << r.out;
  const std::string closing = jdtest::record("2007. Corvanel.");
  ASSERT_GE(r.out.size(), closing.size());
  EXPECT_EQ(r.out.substr(r.out.size() - closing.size()), closing);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);

  jdtest::RunOptions with_arguments = plain;
  with_arguments.arguments = {"-h", "2008", "--year=1"};
  RunResult same = jdtest::run_program(with_arguments);
  EXPECT_EQ(same.out, r.out);
  EXPECT_EQ(same.err, r.err);
  EXPECT_EQ(same.exit_status, 0);
}

}  // namespace
