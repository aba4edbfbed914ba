// A whole run of jdconvert, as people use it: answers taken from a file or a pipe, and the
// dialogue on a pipe or a file (on a terminal: dialogue_terminal_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogue_transcript.h"
#include "report_runs.h"
#include "support/test_handles.h"

namespace jdtest {
namespace {

// The session of the README, answers and screen.
TEST(DialogueSession, TheReadmeSessionByteForByte) {
  const std::string screen =
      " Questo programma chiede la data e l'ora    \r\n"
      " civile e restituisce l'equivalente sotto   \r\n"
      " forma di giorno giuliano, utile per         \r\n"
      " descrivere i fenomeni astronomici nel tempo.\r\n"
      " ********************************************\r\n"
      " Anno? [dopo il -4713]\r\n"
      " Mese? [numero di 1 a 12]\r\n"
      " Giorno? [numero]\r\n"
      " Ora? [0-24]\r\n"
      " Minuto? [0-59]\r\n"
      " Secondo? [maggiore di 00.000000]\r\n"
      " Giorno giuliano numero:   2454122.27083333     \r\n"
      " Altra conversione?[s/n]\r\n"
      " 2007. Corvanel.\r\n";
  RunOptions options;
  options.input = "2007\n1\n21\n18\n30\n0\nn\n";
  const RunResult r = run_program(options);
  EXPECT_EQ(r.out, screen);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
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
  for (Input input : {Input::Pipe, Input::File}) {
    const RunResult r = converse(c, input);
    EXPECT_EQ(r.out, c.output());
    EXPECT_EQ(r.exit_status, 0);
  }
}

// Enough conversions to outgrow a pipe's buffer many times over: the program waits for its
// reader and loses nothing.
TEST(DialogueSession, ManyConversionsThroughAPipe) {
  const Conversation c = many_conversions(500);
  const RunResult r = converse(c);
  EXPECT_EQ(r.out.size(), c.output().size());
  EXPECT_EQ(r.out, c.output());
  EXPECT_EQ(r.exit_status, 0);
}

// The end of the input stops the run where it is: no conversion in progress is finished and
// no closing line is written.
TEST(DialogueSession, StopsAtTheEndOfTheAnswers) {
  Conversation c;
  c.date("2000", "1", "1").says(says::kHour);

  const RunResult from_file = converse(c, Input::File);
  EXPECT_EQ(from_file.out, c.output());
  EXPECT_EQ(from_file.err.substr(0, kEndOfInputReport.size()), kEndOfInputReport);
  EXPECT_EQ(from_file.exit_status, jd::test::severe_exit_status(24));

  // A pipe whose writer has gone is reported with the system's text for it first.
  const RunResult from_pipe = converse(c, Input::Pipe);
  EXPECT_EQ(from_pipe.out, c.output());
  const std::string first_lines = report::kBrokenPipe + std::string(kEndOfInputReport);
  EXPECT_EQ(from_pipe.err.substr(0, first_lines.size()), first_lines);
  EXPECT_EQ(from_pipe.exit_status, jd::test::severe_exit_status(24));
}

TEST(DialogueSession, StopsAtAnAnswerThatIsNotANumber) {
  Conversation c;
  c.ask(says::kYear, "duemila");
  const RunResult r = converse(c, Input::File);
  EXPECT_EQ(r.out, c.output());
  const std::string report =
      "forrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\r\n";
  EXPECT_EQ(r.err.substr(0, report.size()), report);
  EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(59));
}

}  // namespace
}  // namespace jdtest
