// The console control handler's choices: which events it takes, and which it declines so
// that the signal's own disposition applies.
#include "runtime/console_event.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "support/test_handles.h"

namespace {

// The C library's signals that the events consult: control-BREAK's is SIGQUIT on POSIX and
// SIGBREAK on Windows, which has no hang-up signal for window-CLOSE (that consults none).
#if defined(_WIN32)
constexpr int kBreakSignal = SIGBREAK;
constexpr int kCloseSignal = SIGINT;
#else
constexpr int kBreakSignal = SIGQUIT;
constexpr int kCloseSignal = SIGHUP;
#endif

// Only its address matters: a disposition that is neither SIG_DFL nor SIG_IGN.
void programs_own_handler(int) {}

struct EventCase {
  const char* what;
  int event;
  int signal_number;
  void (*disposition)(int);
  int exit_status;  // 50: declined, nothing written; otherwise the event's status
  std::string written;
};
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.what; }

class ConsoleEventDeathTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(ConsoleEventDeathTest, TakesOrDeclinesTheEvent) {
  const EventCase& c = GetParam();
  EXPECT_EXIT(
      {
        signal(c.signal_number, c.disposition);
        std::exit(jd::on_console_event(c.event) ? 51 : 50);
      },
      ::testing::ExitedWithCode(c.exit_status), jd::test::as_seen_by_death_test(c.written));
}

INSTANTIATE_TEST_SUITE_P(
    Events, ConsoleEventDeathTest,
    ::testing::Values(
        EventCase{"control-C", 0, SIGINT, SIG_DFL, 0,
                  "^forrtl: error \\(200\\): program aborting due to control-C event\r\r\n$"},
        EventCase{"control-C with the interrupt set to ignore later", 0, SIGINT, SIG_IGN, 0,
                  "^forrtl: error \\(200\\): program aborting due to control-C event\r\r\n$"},
        EventCase{"control-C with a handler of the program's own", 0, SIGINT, programs_own_handler,
                  50, "^$"},
        EventCase{"control-BREAK", 1, kBreakSignal, SIG_DFL, 1,
                  "^forrtl: error \\(200\\): program aborting due to control-BREAK event\r\r\n$"},
        EventCase{"control-BREAK with a handler of the program's own", 1, kBreakSignal,
                  programs_own_handler, 50, "^$"},
        EventCase{"window-CLOSE, whatever the program set", 2, kCloseSignal, programs_own_handler,
                  2, "^forrtl: error \\(200\\): program aborting due to window-CLOSE event\r\r\n$"},
        EventCase{"log-off", 5, SIGTERM, SIG_DFL, 50, "^$"},
        EventCase{"shut-down", 6, SIGTERM, SIG_DFL, 50, "^$"}));

}  // namespace
