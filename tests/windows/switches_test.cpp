// The environment switches and files of the reports as Windows has them: the detailed
// traceback of an exception, exceptions left to the system (the switches' table, the report
// files and the collected records of both systems: tests/e2e/report_switches_test.cpp,
// report_files_test.cpp, output_collected_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>

#include "dialogue_transcript.h"
#include "support/test_handles.h"
#include "windows_reports.h"

namespace jdtest {
namespace {

// A run that ends at the year prompt with the end of its file of answers.
RunResult ended_early(std::map<std::string, std::string> environment, Input input = Input::File) {
  RunOptions r;
  r.input_kind = input;
  r.environment = std::move(environment);
  return run_program(r);
}

void expect_usual_report(const RunResult& r) {
  EXPECT_EQ(r.exit_status, exit_status_of(0xC0000018u));
  EXPECT_TRUE(is_report(r.err, kEndOfInput));
}

// The detailed traceback of an exception begins with the processor's context at the exception:
// its blocks in their order, the registers under their own names (x86-64's, or 32-bit x86's).
#if defined(__i386__)
constexpr const char* kInstructionPointer = "EIP:";
constexpr const char* kFirstIntegerRegister = "EAX:";
#else
constexpr const char* kInstructionPointer = "RIP:";
constexpr const char* kFirstIntegerRegister = "RAX:";
#endif

TEST(WindowsSwitches, VerboseTracebackOfAnException) {
  const RunResult r =
      ended_early({{"FOR_ENABLE_VERBOSE_STACK_TRACE", "1"}, {"FOR_GENERATE_DEBUG_EXCEPTION", "1"}});
  EXPECT_EQ(r.exit_status, exit_status_of(0xC00000A9u));
  const char* const in_order[] = {
      "forrtl: severe (169): Program Exception - noncontinuable exception\r\r\n"
      "\r\nHex Dump Of Exception Record Context Information:\r\n\r\n",
      "Exception Context:  Processor Control and Status Registers.\r\n\r\n",
      kInstructionPointer,
      "Exception Context:  Processor Integer Registers.\r\n\r\n",
      kFirstIntegerRegister,
      "Exception Context:  Floating Point Control and Status Registers.\r\n\r\n",
      "ControlWord:",
      "Exception Context:  Floating Point RegisterArea.\r\n\r\n",
      "RegisterArea[70]:",
      "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n",
      "--------- Frame # 0 -------",
      "jdconvert.exe\r\n",
  };
  std::size_t at = 0;
  for (const char* part : in_order) {
    const std::size_t found = r.err.find(part, at);
    ASSERT_NE(found, std::string::npos) << "no «" << part << "» after byte " << at << " of\n"
                                        << r.err;
    at = found + std::string(part).size();
  }
  EXPECT_EQ(r.err.rfind(in_order[0], 0), 0u);
  EXPECT_EQ(r.err.substr(r.err.size() - kCorrelation.size()), kCorrelation);
}

// Program exceptions left to the system: the run-time's exception reaches the system's own
// handling, which ends the process with its code and no report. FOR_NOERROR_DIALOGS keeps
// Windows from offering a debugger for it.
TEST(WindowsSwitches, ExceptionsLeftToTheSystem) {
  // Nothing but an exception is left to the system: the end of the answers is as usual.
  expect_usual_report(ended_early({{"FOR_IGNORE_EXCEPTIONS", "1"}, {"FOR_NOERROR_DIALOGS", "1"}}));
  // A processor that divides correctly runs on whatever the switch says.
  expect_usual_report(ended_early({{"FOR_RUN_FLAWED_PROCESSOR", "1"}}));

  const RunResult left = ended_early({{"FOR_GENERATE_DEBUG_EXCEPTION", "1"},
                                      {"FOR_IGNORE_EXCEPTIONS", "1"},
                                      {"FOR_NOERROR_DIALOGS", "1"}});
  EXPECT_EQ(left.exit_status, exit_status_of(0xC0000025u));
  EXPECT_EQ(left.err, "");
  const std::string shown = banner_bytes() + record(std::string(says::kYear));
  ASSERT_EQ(left.out.substr(0, shown.size()), shown);
  if (left.out.size() > shown.size() && under_wine())
    GTEST_SKIP() << "wine starts its debugger for an unhandled exception whatever the error "
                    "mode says, and the debugger's dump follows the dialogue on the standard "
                    "output:\n"
                 << left.out.substr(shown.size(), 80);
  EXPECT_EQ(left.out, shown);
}

}  // namespace
}  // namespace jdtest
