// The environment switches of the reports, each with values that turn it on, values that
// leave it off, and unset. The run ends at the year prompt with the end of a file.
#include <gtest/gtest.h>

#include <functional>

#include "report_runs.h"
#include "support/test_handles.h"

namespace jdtest {
namespace {

using report::is_report;
using report::kEndOfInput;

const char* const kOnValues[] = {"true", "Y", "1"};
const char* const kOffValues[] = {"0", "no", ""};

struct Switch {
  const char* name;
  // What a run shows when the switch is on; off, it shows the usual report.
  std::function<void(const RunResult&)> when_on;
};

void expect_usual_report(const RunResult& r) {
  EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(24));
  EXPECT_TRUE(is_report(r.err, kEndOfInput));
}

const std::string kAbnormalEnd = "\r\nabnormal program termination\r\n";

const Switch kSwitches[] = {
    {"FOR_DISABLE_STACK_TRACE",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(24));
       EXPECT_EQ(r.err, kEndOfInput);
     }},
    {"FOR_DISABLE_DIAGNOSTIC_DISPLAY",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(24));
       EXPECT_EQ(r.err, "");
     }},
    // The detailed traceback: its opening, one block a frame, the closing note.
    {"FOR_ENABLE_VERBOSE_STACK_TRACE",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(24));
       EXPECT_EQ(
           r.err.rfind(kEndOfInput + "\r\n\r\nTraceback symbolic or hex stack dump follows:\r\n"
                                     "\r\n\r\n\r\n--------- Frame # 0 -------",
                       0),
           0u)
           << r.err;
       ASSERT_GT(r.err.size(), report::kCorrelation.size());
       EXPECT_EQ(r.err.substr(r.err.size() - report::kCorrelation.size()), report::kCorrelation);
       EXPECT_NE(r.err.find("Image:         "), std::string::npos) << r.err;
       EXPECT_NE(r.err.find(std::string(report::kImageName) + "\r\n"), std::string::npos) << r.err;
       EXPECT_NE(r.err.find("PC.Mode:      AddrModeFlat"), std::string::npos) << r.err;
       EXPECT_NE(r.err.find("\r\nParams[0]:      "), std::string::npos) << r.err;
     }},
    {"mulqa_dump_flag",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, 3);
       ASSERT_GT(r.err.size(), kAbnormalEnd.size());
       std::size_t report_end = r.err.size() - kAbnormalEnd.size();
       EXPECT_EQ(r.err.substr(report_end), kAbnormalEnd);
       EXPECT_TRUE(is_report(r.err.substr(0, report_end), kEndOfInput));
     }},
    {"vexlor_dump_flag",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, 3);
       EXPECT_TRUE(r.err.size() > kAbnormalEnd.size() &&
                   r.err.substr(r.err.size() - kAbnormalEnd.size()) == kAbnormalEnd)
           << r.err;
     }},
    // The debugger break is taken by the program-exception handler, which leaves the main
    // routine: the run ends normally.
    {"FOR__IS_DEBUGGER_PRESENT",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, 0);
       EXPECT_TRUE(is_report(r.err, kEndOfInput));
     }},
    // The exception raised instead of the report is reported as condition 169, its traceback
    // from where it was raised: on Windows that may be a module of the system's
    // (RaiseException), the program's own frames after it.
    {"FOR_GENERATE_DEBUG_EXCEPTION",
     [](const RunResult& r) {
       EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(169));
       EXPECT_TRUE(is_report(
           r.err, report::severe_line(169, "Program Exception - noncontinuable exception"),
           report::kRaisedInTheSystem));
     }},
};

TEST(ReportSwitches, OnOffAndUnset) {
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.name);
    {
      SCOPED_TRACE("unset");
      expect_usual_report(report::run_with("", {}));
    }
    for (const char* value : kOnValues) {
      SCOPED_TRACE(std::string("on: ") + value);
      s.when_on(report::run_with("", {{s.name, value}}));
    }
    for (const char* value : kOffValues) {
      SCOPED_TRACE(std::string("off: \"") + value + "\"");
      expect_usual_report(report::run_with("", {{s.name, value}}));
    }
  }
}

// Switch names are found whatever their case.
TEST(ReportSwitches, NamesWithoutRegardToCase) {
  RunResult r = report::run_with("", {{"for_disable_stack_trace", "yes"}});
  EXPECT_EQ(r.err, kEndOfInput);
  for (const char* disable : {"FOR_DISABLE_STACK_TRACE", "For_Disable_Stack_Trace"}) {
    SCOPED_TRACE(disable);
    RunResult m = report::run_with("", {{"MULQA_DUMP_FLAG", "t"}, {disable, "t"}});
    EXPECT_EQ(m.exit_status, 3);
    EXPECT_EQ(m.err, kEndOfInput + kAbnormalEnd);
  }
}

}  // namespace
}  // namespace jdtest
