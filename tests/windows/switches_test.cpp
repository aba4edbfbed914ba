// The environment switches and files of the reports and of the dialogue's output, each with
// values that turn it on, values that leave it off, and unset.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>

#include "dialogue_transcript.h"
#include "support/test_handles.h"
#include "windows_reports.h"

namespace jdtest {
namespace {

const char* const kOnValues[] = {"true", "Y", "1"};
const char* const kOffValues[] = {"0", "no", ""};
const std::string kAbnormalEnd = "\r\nabnormal program termination\r\n";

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

struct Switch {
  const char* name;
  std::function<void(const RunResult&)> when_on;
};

const Switch kSwitches[] = {
    {"FOR_DISABLE_STACK_TRACE",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, exit_status_of(0xC0000018u));
       EXPECT_EQ(r.err, kEndOfInput);
     }},
    {"FOR_DISABLE_DIAGNOSTIC_DISPLAY",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, exit_status_of(0xC0000018u));
       EXPECT_EQ(r.err, "");
     }},
    // The detailed traceback: its opening, one block a frame, the closing note.
    {"FOR_ENABLE_VERBOSE_STACK_TRACE",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, exit_status_of(0xC0000018u));
       const std::string opening = kEndOfInput +
                                   "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n"
                                   "\r\n\r\n\r\n--------- Frame # 0 -------";
       EXPECT_EQ(r.err.rfind(opening, 0), 0u) << r.err;
       ASSERT_GT(r.err.size(), kCorrelation.size());
       EXPECT_EQ(r.err.substr(r.err.size() - kCorrelation.size()), kCorrelation);
       EXPECT_NE(r.err.find("Image:         "), std::string::npos) << r.err;
       EXPECT_NE(r.err.find("jdconvert.exe\r\n"), std::string::npos) << r.err;
       EXPECT_NE(r.err.find("PC.Mode:      AddrModeFlat"), std::string::npos) << r.err;
       EXPECT_NE(r.err.find("\r\nParams[0]:      "), std::string::npos) << r.err;
     }},
    {"mulqa_dump_flag",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, 3);
       ASSERT_GT(r.err.size(), kAbnormalEnd.size());
       const std::size_t report_end = r.err.size() - kAbnormalEnd.size();
       EXPECT_EQ(r.err.substr(report_end), kAbnormalEnd);
       EXPECT_TRUE(is_report(r.err.substr(0, report_end), kEndOfInput));
     }},
    {"vexlor_dump_flag",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, 3);
       ASSERT_GT(r.err.size(), kAbnormalEnd.size());
       EXPECT_EQ(r.err.substr(r.err.size() - kAbnormalEnd.size()), kAbnormalEnd);
     }},
    // The debugger break, with no debugger attached, is taken by the run-time's own filter,
    // which leaves the main routine: the run ends normally.
    {"FOR__IS_DEBUGGER_PRESENT",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, 0);
       EXPECT_TRUE(is_report(r.err, kEndOfInput));
     }},
    // The exception raised instead of the report is reported as condition 169, its traceback
    // from where it was raised.
    {"FOR_GENERATE_DEBUG_EXCEPTION",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, exit_status_of(0xC00000A9u));
       EXPECT_TRUE(is_report(
           r.err, severe_line(169, "Program Exception - noncontinuable exception"), true));
     }},
};

TEST(WindowsSwitches, OnOffAndUnset) {
  {
    SCOPED_TRACE("no switch");
    expect_usual_report(ended_early({}));
  }
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.name);
    for (const char* value : kOnValues) {
      SCOPED_TRACE(std::string("on: ") + value);
      s.when_on(ended_early({{s.name, value}}));
    }
    for (const char* value : kOffValues) {
      SCOPED_TRACE(std::string("off: \"") + value + "\"");
      expect_usual_report(ended_early({{s.name, value}}));
    }
  }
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

TEST(WindowsSwitches, NamesWithoutRegardToCase) {
  EXPECT_EQ(ended_early({{"for_disable_stack_trace", "yes"}}).err, kEndOfInput);
  const RunResult m = ended_early({{"MULQA_DUMP_FLAG", "t"}, {"For_Disable_Stack_Trace", "t"}});
  EXPECT_EQ(m.exit_status, 3);
  EXPECT_EQ(m.err, kEndOfInput + kAbnormalEnd);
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

const std::string kEarlier = "earlier text\r\n";

struct ReportFiles {
  const std::string folder = make_temporary_directory();
  std::string err = jd::test::path_in(folder, "err.txt");
  std::string log = jd::test::path_in(folder, "diagnostics.log");
  ReportFiles() {
    write_file(err, kEarlier);
    write_file(log, kEarlier);
  }
  // What a file holds after its earlier text, which must have stayed.
  std::string added(const std::string& path) const {
    const std::string text = read_file(path);
    EXPECT_EQ(text.rfind(kEarlier, 0), 0u) << text;
    return text.substr(std::min(text.size(), kEarlier.size()));
  }
};

// FORT0 takes the error stream from the first report on, the system's line included.
TEST(WindowsSwitches, Fort0TakesTheErrorStream) {
  ReportFiles f;
  const RunResult r = ended_early({{"FORT0", f.err}}, Input::Pipe);
  EXPECT_EQ(r.exit_status, exit_status_of(0xC0000018u));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(is_report(f.added(f.err), system_line(ERROR_BROKEN_PIPE) + kEndOfInput));
}

// The system's line goes to the error stream only, even with the display off; the log file
// receives the whole report and nothing else.
TEST(WindowsSwitches, LogFileWithAndWithoutTheDisplay) {
  for (const char* display : {"0", "yes"}) {
    SCOPED_TRACE(display);
    ReportFiles f;
    const RunResult r = ended_early(
        {{"FOR_DIAGNOSTIC_LOG_FILE", f.log}, {"FOR_DISABLE_DIAGNOSTIC_DISPLAY", display}},
        Input::Pipe);
    EXPECT_EQ(r.exit_status, exit_status_of(0xC0000018u));
    if (display[0] == 'y')
      EXPECT_EQ(r.err, system_line(ERROR_BROKEN_PIPE));
    else
      EXPECT_TRUE(is_report(r.err, system_line(ERROR_BROKEN_PIPE) + kEndOfInput));
    EXPECT_TRUE(is_report(f.added(f.log), kEndOfInput));
  }
}

// A FORT0 file that cannot be opened: nothing more reaches the error stream, not even the
// abnormal end, while the log file still gets the report; missing files are created.
TEST(WindowsSwitches, Fort0AndLogFileThatCannotBeOpenedOrAreMissing) {
  ReportFiles f;
  const RunResult lost = ended_early({{"FORT0", jd::test::path_in(f.folder, "manca\\err.txt")},
                                      {"FOR_DIAGNOSTIC_LOG_FILE", f.log},
                                      {"mulqa_dump_flag", "y"}});
  EXPECT_EQ(lost.exit_status, 3);
  EXPECT_EQ(lost.err, "");
  EXPECT_TRUE(is_report(f.added(f.log), kEndOfInput));

  const RunResult created =
      ended_early({{"FORT0", jd::test::path_in(f.folder, "new-err.txt")},
                   {"FOR_DIAGNOSTIC_LOG_FILE", jd::test::path_in(f.folder, "new.log")}});
  EXPECT_EQ(created.err, "");
  EXPECT_TRUE(is_report(read_file(jd::test::path_in(f.folder, "new-err.txt")), kEndOfInput));
  EXPECT_TRUE(is_report(read_file(jd::test::path_in(f.folder, "new.log")), kEndOfInput));

  const RunResult skipped = ended_early({{"FOR_DIAGNOSTIC_LOG_FILE", f.folder}});
  expect_usual_report(skipped);
}

// Without a report FORT0 is never opened.
TEST(WindowsSwitches, Fort0UntouchedWithoutAReport) {
  const std::string folder = make_temporary_directory();
  RunOptions r;
  r.input = "2000\n1\n1\n12\n0\n0\nn\n";
  r.environment = {{"FORT0", jd::test::path_in(folder, "never.txt")}};
  EXPECT_EQ(run_program(r).exit_status, 0);
  EXPECT_FALSE(std::filesystem::exists(jd::test::path_in(folder, "never.txt")));
}

// The collected records reach the pipe or file whole, at the end of a run that ends well and
// of one the end of the answers stops.
TEST(WindowsSwitches, BufferedOutputGivesTheSameBytes) {
  const Conversation whole = jdtest::many_conversions(40);
  Conversation cut;
  cut.date("2000", "1", "1").says(says::kHour);
  for (const char* value : {"yes", "1", "0", ""}) {
    SCOPED_TRACE(value);
    for (Output output : {Output::Pipe, Output::File}) {
      const RunResult r = converse(whole, Input::Pipe, output, {{"FORT_BUFFERED", value}});
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.out, whole.output());
      const RunResult c = converse(cut, Input::File, output, {{"FORT_BUFFERED", value}});
      EXPECT_EQ(c.exit_status, exit_status_of(0xC0000018u));
      EXPECT_EQ(c.out, cut.output());
    }
  }
}

}  // namespace
}  // namespace jdtest
