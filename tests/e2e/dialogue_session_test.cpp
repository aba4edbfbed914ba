// A whole run of jdconvert, as people use it: answers typed on a terminal, or taken from a
// file or a pipe, and the dialogue on a terminal, a pipe or a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogue_transcript.h"

namespace jdtest {
namespace {

// Two conversions, the second asked for with "si".
Conversation two_conversions() {
  Conversation c;
  c.date("1957", "10", "4").time("19", "26", "24").result(field(3, "2436116.31000000", 5));
  c.another("si").date("2007", "2", "1").time("0", "0", "0");
  c.result(field(3, "2454132.50000000", 5)).another("n").closing();
  return c;
}

TEST(DialogueSession, ShowsTheBannerByteForByte) {
  const RunResult r = converse(one_conversion());
  const std::string banner =
      " Questo programma chiede la data e l'ora    \r\n"
      " civile e restituisce l'equivalente sotto   \r\n"
      " forma di giorno giuliano, utile per         \r\n"
      " descrivere i fenomeni astronomici nel tempo.\r\n"
      " ********************************************\r\n";
  EXPECT_EQ(r.out.substr(0, banner.size()), banner);
  EXPECT_EQ(banner_bytes(), banner);  // the transcripts of the other tests start with it
}

TEST(DialogueSession, ANormalRunEndsWithTheClosingLineAndStatusZero) {
  const Conversation c = one_conversion();
  const RunResult r = converse(c);
  EXPECT_EQ(r.out, c.output());
  EXPECT_EQ(r.out.substr(r.out.size() - 18), " 2007. Corvanel.\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.signal, 0);
}

// Standard input from a file is read one byte at a time like a pipe, and standard output
// in a file holds exactly what a terminal would show.
TEST(DialogueSession, GivesTheSameBytesWhateverTheAnswersComeFromOrTheDialogueGoesTo) {
  const Conversation c = two_conversions();
  const std::string directory = make_temporary_directory();
  const std::string answers = directory + "/answers.txt";
  write_file(answers, c.input());
  struct Way {
    const char* name;
    Input input;
    Output output;
    bool named_by_for_read;
  };
  const Way ways[] = {
      {"answers from a pipe, dialogue to a pipe", Input::Pipe, Output::Pipe, false},
      {"answers from a file, dialogue to a pipe", Input::File, Output::Pipe, false},
      {"answers from a pipe, dialogue to a file", Input::Pipe, Output::File, false},
      {"answers from a file, dialogue to a file", Input::File, Output::File, false},
      {"answers from the file FOR_READ names", Input::Pipe, Output::Pipe, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    RunOptions options;
    options.input_kind = way.input;
    options.output_kind = way.output;
    if (way.named_by_for_read)
      options.environment["FOR_READ"] = answers;
    else
      options.input = c.input();
    const RunResult r = run_program(options);
    EXPECT_EQ(r.out, c.output());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
  }
  std::filesystem::remove_all(directory);
}

TEST(DialogueSession, TakesAnswersEndedByCarriageReturnAndLineFeed) {
  Conversation c;
  c.line_end("\r\n").date("2000", "1", "1").time("12", "0", "0.5");
  c.result(field(3, "2451545.00000579", 5)).another("n").closing();
  const RunResult r = converse(c, Input::File);
  EXPECT_EQ(r.out, c.output());
  EXPECT_EQ(r.exit_status, 0);
}

// On a terminal each prompt is on the screen before the program waits for the answer, and
// the typed answers are echoed among the records.
TEST(DialogueSession, HoldsTheConversationOnATerminal) {
  const TerminalRun run = converse_on_terminal(two_conversions());
  EXPECT_EQ(run.result.out, run.expected_screen);
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.exit_status, 0);
}

// The end of the input stops the run where it is: no conversion in progress is finished and
// no closing line is written.
TEST(DialogueSession, StopsAtTheEndOfTheAnswers) {
  Conversation c;
  c.date("2000", "1", "1").says(says::kHour);

  const RunResult from_file = converse(c, Input::File);
  EXPECT_EQ(from_file.out, c.output());
  EXPECT_EQ(from_file.err.substr(0, kEndOfInputReport.size()), kEndOfInputReport);
  EXPECT_EQ(from_file.exit_status, 24);

  // A pipe whose writer has gone is reported with the system's text for it first.
  const RunResult from_pipe = converse(c, Input::Pipe);
  EXPECT_EQ(from_pipe.out, c.output());
  const std::string first_lines = "forrtl: Broken pipe\r\r\n" + std::string(kEndOfInputReport);
  EXPECT_EQ(from_pipe.err.substr(0, first_lines.size()), first_lines);
  EXPECT_EQ(from_pipe.exit_status, 24);
}

TEST(DialogueSession, StopsWhenTheEndOfInputKeyIsTypedOnATerminal) {
  TerminalSession session;
  ASSERT_TRUE(session.wait_for(says::kYear));
  session.type("\x04");
  const RunResult r = session.finish();
  EXPECT_EQ(r.out, banner_bytes() + record(std::string(says::kYear)));
  EXPECT_EQ(r.err.substr(0, kEndOfInputReport.size()), kEndOfInputReport);
  EXPECT_EQ(r.exit_status, 24);
}

TEST(DialogueSession, StopsAtAnAnswerThatIsNotANumber) {
  Conversation c;
  c.ask(says::kYear, "duemila");
  const RunResult r = converse(c, Input::File);
  EXPECT_EQ(r.out, c.output());
  const std::string report =
      "forrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\r\n";
  EXPECT_EQ(r.err.substr(0, report.size()), report);
  EXPECT_EQ(r.exit_status, 59);
}

}  // namespace
}  // namespace jdtest
