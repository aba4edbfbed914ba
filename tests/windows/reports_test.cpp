// The reports of jdconvert.exe on its error stream, and its whole 32-bit exit status: the end
// of the answers, and answers that are no value of the kind asked for.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "dialogue_transcript.h"
#include "windows_reports.h"

namespace jdtest {
namespace {

struct Prompt {
  const char* name;
  std::function<void(Conversation&)> answers;  // the conversation up to the prompt left unanswered
};

const Prompt kPrompts[] = {
    {"year", [](Conversation& c) { c.says(says::kYear); }},
    {"day",
     [](Conversation& c) { c.ask(says::kYear, "2000").ask(says::kMonth, "1").says(says::kDay); }},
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

// From a file the end of the answers is a read of nothing; from a pipe whose writer has gone,
// ReadFile fails with ERROR_BROKEN_PIPE, and the system's text for it comes first.
TEST(WindowsReports, TheEndOfTheAnswersAtEachPrompt) {
  for (const Prompt& p : kPrompts) {
    Conversation c;
    p.answers(c);
    for (Input kind : {Input::File, Input::Pipe}) {
      SCOPED_TRACE(std::string(p.name) + (kind == Input::File ? " from a file" : " from a pipe"));
      const RunResult r = converse(c, kind);
      EXPECT_EQ(r.exit_status, exit_status_of(0xC0000018u));
      EXPECT_EQ(r.out, c.output());
      EXPECT_TRUE(is_report(
          r.err, (kind == Input::Pipe ? system_line(ERROR_BROKEN_PIPE) : "") + kEndOfInput));
    }
  }
}

// The error stream in a disk file gets the same bytes: CR CR LF after the report line, CR LF
// after each line of the traceback.
TEST(WindowsReports, TheSameBytesOnAFile) {
  RunOptions r;
  r.input_kind = Input::File;
  r.error_kind = Output::File;
  const RunResult result = run_program(r);
  EXPECT_EQ(result.exit_status, exit_status_of(0xC0000018u));
  EXPECT_TRUE(is_report(result.err, kEndOfInput));
}

// A line of control-Z alone is the end of the answers; anywhere else it is a character.
TEST(WindowsReports, ALineOfControlZEndsTheAnswers) {
  const struct {
    const char* answers;
    std::string report;
    std::uint32_t status;
  } cases[] = {
      {"\x1a\n", kEndOfInput, 0xC0000018u},
      {"\x1a\r\n2000\n", kEndOfInput, 0xC0000018u},
      {"12\x1a\n", unit_line(59, "list-directed I/O syntax error", -4, "CONIN$"), 0xC000003Bu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    RunOptions r;
    r.input = c.answers;
    r.input_kind = Input::File;
    const RunResult result = run_program(r);
    EXPECT_EQ(result.exit_status, exit_status_of(c.status));
    EXPECT_EQ(result.out, banner_bytes() + record(std::string(says::kYear)));
    EXPECT_TRUE(is_report(result.err, c.report));
  }
}

// An answer that is no value of the year's type ends the run with condition 59; one that
// cannot be converted to it, with 64. The status is the condition's whole value.
TEST(WindowsReports, AnswersThatAreNoYear) {
  const struct {
    const char* answer;
    int number;
    const char* message;
  } cases[] = {
      {"abc", 59, "list-directed I/O syntax error"},
      {"12abc", 59, "list-directed I/O syntax error"},
      {"Inf", 59, "list-directed I/O syntax error"},
      {"2147483648", 64, "input conversion error"},
      {"-21474836480", 64, "input conversion error"},
      {"'2007'", 64, "input conversion error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Conversation conversation;
    conversation.ask(says::kYear, c.answer);
    for (Input kind : {Input::File, Input::Pipe}) {
      const RunResult r = converse(conversation, kind);
      EXPECT_EQ(r.exit_status, severe_status(c.number));
      EXPECT_EQ(r.out, conversation.output());
      EXPECT_TRUE(is_report(r.err, unit_line(c.number, c.message, -4, "CONIN$")));
    }
  }
}

}  // namespace
}  // namespace jdtest
