// Console events on a terminal: the interrupt key, the quit key and the terminal's hang-up,
// while the main routine waits in a read of the terminal as the dialogue does.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/terminal_session.h"

namespace {

using jdtest::RunResult;
using jdtest::TerminalOptions;
using jdtest::TerminalSession;

TerminalOptions reading_terminal(std::map<std::string, std::string> environment = {}) {
  TerminalOptions options;
  options.program = FAULT_PROGRAM;
  options.environment = std::move(environment);
  options.environment["FAULT_CASE"] = "read";
  return options;
}

std::string event_report(const std::string& name) {
  return "forrtl: error (200): program aborting due to " + name + " event\r\r\n";
}

struct KeyCase {
  const char* key;
  const char* name;
  int status;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
class EventKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EventKey, ReportsTheEventWithoutTracebackAndEndsWithItsNumber) {
  TerminalSession session(reading_terminal());
  ASSERT_TRUE(session.wait_for("ready"));
  session.type("half a line");
  session.type(GetParam().key);
  RunResult r = session.finish();
  EXPECT_EQ(r.err, event_report(GetParam().name));
  EXPECT_EQ(r.exit_status, GetParam().status);
}

TEST_P(EventKey, IgnoringExceptionsChangesNothingForEvents) {
  TerminalSession session(reading_terminal({{"FOR_IGNORE_EXCEPTIONS", "1"}}));
  ASSERT_TRUE(session.wait_for("ready"));
  session.type(GetParam().key);
  RunResult r = session.finish();
  EXPECT_EQ(r.err, event_report(GetParam().name));
  EXPECT_EQ(r.exit_status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Keys, EventKey,
                         ::testing::Values(KeyCase{"\x03", "control-C", 0},
                                           KeyCase{"\x1c", "control-BREAK", 1}),
                         [](const auto& info) { return std::to_string(info.param.status); });

// The hang-up wakes the blocked read with nothing; the reader leaves the ending to the
// event, every time.
TEST(HangUp, AlwaysEndsAsWindowCloseNeverAsTheEndOfInput) {
  for (int run = 0; run < 10; ++run) {
    TerminalSession session(reading_terminal());
    ASSERT_TRUE(session.wait_for("ready"));
    session.hang_up();
    RunResult r = session.finish();
    EXPECT_EQ(r.err, event_report("window-CLOSE")) << "run " << run;
    EXPECT_EQ(r.exit_status, 2) << "run " << run;
  }
}

// The end of input typed at the keyboard is no event: the read's own condition follows.
TEST(EndOfInputKey, IsTheReadersOwnCondition) {
  TerminalSession session(reading_terminal());
  ASSERT_TRUE(session.wait_for("ready"));
  session.type("\x04");
  RunResult r = session.finish();
  EXPECT_EQ(
      r.err.rfind("forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n", 0),
      0u)
      << r.err;
  EXPECT_EQ(r.exit_status, 24);
}

// Started with the interrupt ignored (as under nohup), the interrupt key is declined.
TEST(InheritedIgnore, InterruptKeyChangesNothing) {
  TerminalOptions options = reading_terminal();
  options.ignore_interrupt = true;
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for("ready"));
  session.type("\x03");
  session.type("1\n");
  ASSERT_TRUE(session.wait_for("1\nready")) << session.screen();  // the read went on
  session.type("\x04");
  RunResult r = session.finish();
  EXPECT_EQ(r.err.find("(200)"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 24);
}

// Other signals are no console events: they keep their own disposition.
TEST(OtherSignals, TerminationIsLeftToTheSystem) {
  TerminalSession session(reading_terminal());
  ASSERT_TRUE(session.wait_for("ready"));
  kill(session.pid(), SIGTERM);
  RunResult r = session.finish();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.signal, SIGTERM);
}

}  // namespace
