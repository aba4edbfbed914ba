// The reports of the answers that end a run: the end of the input at each prompt (condition
// 24), and an answer that is no year (59 or 64), each with its traceback.
#include <gtest/gtest.h>

#include <functional>

#include "dialogue_transcript.h"
#include "report_runs.h"
#include "support/test_handles.h"

namespace jdtest {
namespace {

using report::kBrokenPipe;
using report::kEndOfInput;

struct Prompt {
  const char* name;
  std::function<void(Conversation&)> answers;  // the conversation up to the prompt left unanswered
};

const Prompt kPrompts[] = {
    {"year", [](Conversation& c) { c.says(says::kYear); }},
    {"month", [](Conversation& c) { c.ask(says::kYear, "2000").says(says::kMonth); }},
    {"day",
     [](Conversation& c) { c.ask(says::kYear, "2000").ask(says::kMonth, "1").says(says::kDay); }},
    {"hour", [](Conversation& c) { c.date("2000", "1", "1").says(says::kHour); }},
    {"minute",
     [](Conversation& c) { c.date("2000", "1", "1").ask(says::kHour, "12").says(says::kMinute); }},
    {"second",
     [](Conversation& c) {
       c.date("2000", "1", "1").ask(says::kHour, "12").ask(says::kMinute, "0").says(says::kSecond);
     }},
    {"repeat question",
     [](Conversation& c) {
       c.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
       c.says(says::kAnother);
     }},
};

// From a file, the end of the input is a read of nothing; from a pipe whose writer has gone
// it is the broken pipe, whose system text comes first.
TEST(ReportEndOfInput, AtEachPromptFromAFileAndFromAPipe) {
  for (const Prompt& p : kPrompts) {
    Conversation c;
    p.answers(c);
    for (Input kind : {Input::File, Input::Pipe}) {
      SCOPED_TRACE(std::string(p.name) + (kind == Input::File ? " from a file" : " from a pipe"));
      RunResult r = report::run_with(c.input(), {}, kind);
      EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(24));
      EXPECT_EQ(r.out, c.output());
      EXPECT_TRUE(report::is_report(r.err, (kind == Input::Pipe ? kBrokenPipe : "") + kEndOfInput));
    }
  }
}

// The error stream may be redirected to a file: each report line ends in CR CR LF there, each
// traceback line in CR LF, exactly as on the pipe.
TEST(ReportEndOfInput, SameBytesOnAFile) {
  RunOptions o;
  o.input_kind = Input::File;
  o.error_kind = Output::File;
  RunResult r = run_program(o);
  EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(24));
  EXPECT_TRUE(report::is_report(r.err, kEndOfInput));
}

// An answer that is no value of the year's type, or one that cannot be converted to it.
TEST(ReportConditions, AnswersThatAreNotAYear) {
  const struct {
    const char* answer;
    int number;
    const char* message;
  } cases[] = {
      {"abc", 59, "list-directed I/O syntax error"},
      {"12abc", 59, "list-directed I/O syntax error"},
      {"Inf", 59, "list-directed I/O syntax error"},
      {"2147483648", 64, "input conversion error"},
      {"-21474836480", 64, "input conversion error"},  // ten times the most negative year
      {"'2007'", 64, "input conversion error"},
  };
  for (const auto& c : cases) {
    Conversation conversation;
    conversation.ask(says::kYear, c.answer);
    for (Input kind : {Input::File, Input::Pipe}) {
      SCOPED_TRACE(std::string(c.answer) + (kind == Input::File ? " from a file" : " from a pipe"));
      RunResult r = report::run_with(conversation.input(), {}, kind);
      EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(c.number));
      EXPECT_EQ(r.out, conversation.output());
      EXPECT_TRUE(report::is_report(r.err, report::unit_line(c.number, c.message, -4, "CONIN$")));
    }
  }
}

}  // namespace
}  // namespace jdtest
