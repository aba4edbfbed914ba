// Console control events: the report of the event on the error stream, no traceback, the
// event's number as the status; the dialogue's collected records still reach their pipe.
#include <gtest/gtest.h>
#include <windows.h>

#include "dialogue_transcript.h"
#include "windows_reports.h"

namespace jdtest {
namespace {

std::string event_report(const std::string& name) {
  return "forrtl: error (200): program aborting due to " + name + " event\r\r\n";
}

// One console for every run of this suite.
ConsoleForEvents& console() {
  static ConsoleForEvents shared;
  return shared;
}

// The program waits for the month, its input a pipe that stays open, when the event comes:
// the records it wrote, or collected, are on the pipe, the event's report alone on the error
// stream.
void expect_event(const char* name, DWORD event, std::uint32_t status) {
  if (!console().ready())
    GTEST_SKIP() << "no console for the test: " << system_text(GetLastError());
  for (const char* buffered : {"0", "1"}) {
    SCOPED_TRACE(std::string("FORT_BUFFERED=") + buffered);
    RunOptions launch;
    launch.input = "2000\n";
    launch.input_stays_open = true;
    launch.on_the_console = true;
    launch.environment = {{"FORT_BUFFERED", buffered}};
    RunningProgram program(launch);
    ASSERT_TRUE(program.started());
    const std::string shown =
        banner_bytes() + record(std::string(says::kYear)) + record(std::string(says::kMonth));
    // Collected records reach the pipe only at the end: then the program has read the year
    // when its input pipe is empty, and is given a moment to collect the month's question. The
    // moment stands for a state no test can see under wine, which gives every thread's state
    // and wait reason as 0 (NtQuerySystemInformation): the main thread asleep in its read.
    if (buffered[0] == '0') {
      ASSERT_TRUE(program.wait_for_output(shown));
    } else {
      ASSERT_TRUE(program.wait_until_input_taken());
      Sleep(200);
    }
    std::uint32_t error = 0;
    if (!console().send(event, error))
      GTEST_SKIP() << "this system does not send " << name << ": GenerateConsoleCtrlEvent fails, "
                   << system_text(error);
    // The input stays open until the end: its end would be another ending.
    EXPECT_TRUE(program.wait_until_ended());
    const RunResult r = program.finish();
    EXPECT_EQ(r.exit_status, exit_status_of(status));
    EXPECT_EQ(r.err, event_report(name));
    EXPECT_EQ(r.out, shown);
  }
}

TEST(WindowsEvents, ControlC) { expect_event("control-C", CTRL_C_EVENT, 0); }

TEST(WindowsEvents, ControlBreak) { expect_event("control-BREAK", CTRL_BREAK_EVENT, 1); }

TEST(WindowsEvents, ClosingTheWindow) {
  GTEST_SKIP() << "window-CLOSE comes when the user closes the console's window, and the "
                  "console these tests make has none that a test can close";
}

}  // namespace
}  // namespace jdtest
