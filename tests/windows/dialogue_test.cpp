// Whole runs of jdconvert.exe: the dialogue byte for byte, whatever the answers come from and
// the dialogue goes to, with every check of the answers.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "dialogue_transcript.h"
#include "support/test_handles.h"

namespace jdtest {
namespace {

// The session of the README, answers and screen.
TEST(WindowsDialogue, TheReadmeSessionByteForByte) {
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
  RunOptions r;
  r.input = "2007\n1\n21\n18\n30\n0\nn\n";
  const RunResult result = run_program(r);
  EXPECT_EQ(result.out, screen);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

Conversation two_conversions() {
  Conversation c;
  c.date("1957", "10", "4").time("19", "26", "24").result(field(3, "2436116.31000000", 5));
  c.another("si").date("2007", "2", "1").time("0", "0", "0");
  c.result(field(3, "2454132.50000000", 5)).another("n").closing();
  return c;
}

// A pipe and a file are both read a byte at a time, and a disk file that the standard output
// is holds exactly what a pipe receives.
TEST(WindowsDialogue, SameBytesWhereverTheAnswersComeFromAndTheDialogueGoes) {
  const Conversation c = two_conversions();
  const std::string folder = make_temporary_directory();
  write_file(jd::test::path_in(folder, "answers.txt"), c.input());
  const struct {
    const char* name;
    Input input;
    Output output;
    bool named_by_for_read;
  } ways[] = {
      {"answers from a pipe, dialogue to a pipe", Input::Pipe, Output::Pipe, false},
      {"answers from a file, dialogue to a pipe", Input::File, Output::Pipe, false},
      {"answers from a pipe, dialogue to a file", Input::Pipe, Output::File, false},
      {"answers from a file, dialogue to a file", Input::File, Output::File, false},
      {"answers from the file FOR_READ names", Input::Pipe, Output::Pipe, true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    RunOptions r;
    r.input_kind = way.input;
    r.output_kind = way.output;
    if (way.named_by_for_read)
      r.environment["FOR_READ"] = jd::test::path_in(folder, "answers.txt");
    else
      r.input = c.input();
    const RunResult result = run_program(r);
    EXPECT_EQ(result.out, c.output());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

TEST(WindowsDialogue, TakesAnswersEndedByCarriageReturnAndLineFeed) {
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
TEST(WindowsDialogue, ManyConversionsThroughAPipe) {
  const Conversation c = jdtest::many_conversions(500);
  const RunResult r = converse(c);
  EXPECT_EQ(r.out.size(), c.output().size());
  EXPECT_EQ(r.out, c.output());
  EXPECT_EQ(r.exit_status, 0);
}

struct Check {
  const char* name;
  std::function<void(Conversation&)> script;  // up to the result record
  const char* result;                         // the text of the Julian Day's field
  int blanks_before;
};

// Each answer's check: out of range asked again without a word, a day the month does not
// have or a 29 February that does not exist explained, the days the calendar dropped moved to
// 15 October, an answer that supplies no value keeping what was there.
TEST(WindowsDialogue, EveryCheckOfTheAnswers) {
  const Check checks[] = {
      {"year -4714, then -4713",
       [](Conversation& c) {
         c.ask(says::kYear, "-4714").date("-4713", "1", "1").time("12", "0", "0");
       },
       "-365.000000000000", 2},
      {"month 0 and 13, day 0 and 32",
       [](Conversation& c) {
         c.ask(says::kYear, "2000").ask(says::kMonth, "0").ask(says::kMonth, "13");
         c.ask(says::kMonth, "12").ask(says::kDay, "0").ask(says::kDay, "32").ask(says::kDay, "31");
         c.time("0", "0", "0");
       },
       "2451909.50000000", 3},
      {"hour 24.5, -1 and 12.5, then 24; minute 60 and 30.5, then 59; second -0.001, then 0",
       [](Conversation& c) {
         c.date("2000", "1", "1").ask(says::kHour, "24.5").ask(says::kHour, "-1");
         c.ask(says::kHour, "12.5").ask(says::kHour, "24").ask(says::kMinute, "60");
         c.ask(says::kMinute, "30.5").ask(says::kMinute, "59").ask(says::kSecond, "-0.001");
         c.ask(says::kSecond, "0");
       },
       "2451545.54097222", 3},
      {"31 April, June, September and November; 30 February",
       [](Conversation& c) {
         c.date("2000", "4", "31").says(says::kApril);
         c.ask(says::kMonth, "6").ask(says::kDay, "31").says(says::kJune);
         c.ask(says::kMonth, "9").ask(says::kDay, "31").says(says::kSeptember);
         c.ask(says::kMonth, "11").ask(says::kDay, "31").says(says::kNovember);
         c.ask(says::kMonth, "2").ask(says::kDay, "30").says(says::kFebruary);
         c.ask(says::kMonth, "5").ask(says::kDay, "31").time("0", "0", "0");
       },
       "2451695.50000000", 3},
      {"29 February 2001 does not exist, 29 February 1900 does",
       [](Conversation& c) {
         c.date("2001", "2", "29").not_a_leap_year().ask(says::kMonth, "3").ask(says::kDay, "1");
         c.ask(says::kHour, "0").ask(says::kMinute, "0").ask(says::kSecond, "0");
         c.result(field(3, "2451969.50000000", 5)).another("s");
         c.date("1900", "2", "29").time("0", "0", "0");
       },
       "2415079.50000000", 3},
      {"10 October 1582 is taken as 15 October",
       [](Conversation& c) { c.date("1582", "10", "10").calendar_gap().time("12", "30", "15"); },
       "2299161.02100694", 3},
      {"an answer that supplies no value keeps the shifted year and month",
       [](Conversation& c) {
         c.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
         c.another(",").ask(says::kYear, ",").ask(says::kMonth, "2*").ask(says::kMonth, "12");
         c.ask(says::kDay, "/").time(",", ",", ",");
       },
       "2451514.00000000", 3},
      {"only the first value of a line, T for true",
       [](Conversation& c) {
         c.date("2000 1 1", "1,2", "1/").ask(says::kHour, "T").ask(says::kHour, "12");
         c.ask(says::kMinute, "F").ask(says::kSecond, "0");
       },
       "2451545.00000000", 3},
  };
  for (const Check& check : checks) {
    SCOPED_TRACE(check.name);
    Conversation c;
    check.script(c);
    c.result(field(check.blanks_before, check.result, 5)).another("n").closing();
    const RunResult r = converse(c);
    EXPECT_EQ(r.out, c.output());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
  }
}

struct Day {
  const char *year, *month, *day, *hour, *minute, *second;
  const char* shown;  // the field's text, then its blanks
  int before, after;
};

// Julian Days of the present era and far from it, in one run of many conversions: the
// arithmetic and the field as the Linux program gives them.
TEST(WindowsDialogue, JulianDays) {
  const Day days[] = {
      {"2000", "1", "1", "24", "0", "0", "2451545.50000000", 3, 5},
      {"2000", "1", "1", "0", "0", "0.000001", "2451544.50000000", 3, 5},
      {"1999", "12", "31", "23", "59", "59.5", "2451544.49999421", 3, 5},
      {"1987", "4", "10", "19", "21", "0", "2446896.30625000", 3, 5},
      {"1582", "10", "4", "24", "0", "0", "2299160.50000000", 3, 5},
      {"2100", "3", "1", "0", "0", "0", "2488128.50000000", 3, 5},
      {"837", "4", "10", "7", "12", "0", "2026871.80000000", 3, 5},
      {"0", "1", "1", "0", "0", "0", "1721057.50000000", 3, 5},
      {"-1", "3", "1", "0", "0", "0", "1720751.50000000", 3, 5},
      {"-4712", "1", "1", "12", "0", "0", "0.000000000000000E+000", 2, 0},
      {"-4712", "1", "1", "0", "0", "0", "-0.500000000000000", 1, 5},
      {"-4713", "12", "31", "12", "0", "0", "-1.00000000000000", 2, 5},
      {"5879489", "12", "31", "0", "0", "0", "2149160685.50000", 3, 5},
      {"5879490", "2", "28", "0", "0", "0", "2149160744.50000", 3, 5},
  };
  Conversation c;
  for (std::size_t i = 0; i < std::size(days); ++i) {
    const Day& d = days[i];
    c.date(d.year, d.month, d.day).time(d.hour, d.minute, d.second);
    c.result(field(d.before, d.shown, d.after)).another(i + 1 < std::size(days) ? "s" : "n");
  }
  c.closing();
  const RunResult r = converse(c);
  EXPECT_EQ(r.out, c.output());
  EXPECT_EQ(r.exit_status, 0);
}

}  // namespace
}  // namespace jdtest
