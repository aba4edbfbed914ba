// The checks of each answer: what the program asks again, with or without a message.
#include <gtest/gtest.h>

#include <functional>

#include "dialogue_transcript.h"

namespace jdtest {
namespace {

// A conversation that ends after the first result: the repeat question answered "n".
void finish(Conversation& c, std::string_view result_field) {
  c.result(result_field).another("n").closing();
}

struct Case {
  const char* name;
  std::function<void(Conversation&)> script;
};

void expect_transcripts(const Case* begin, const Case* end) {
  for (const Case* k = begin; k != end; ++k) {
    SCOPED_TRACE(k->name);
    Conversation c;
    k->script(c);
    const RunResult r = converse(c);
    EXPECT_EQ(r.out, c.output());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
  }
}

template <std::size_t N>
void expect_transcripts(const Case (&cases)[N]) {
  expect_transcripts(cases, cases + N);
}

// Out-of-range answers bring the same prompt back, with no message; each bound is accepted.
TEST(DialogueChecks, AsksAgainWithoutAMessageForAnAnswerOutOfRange) {
  const Case cases[] = {
      {"year -4714, then -4713",
       [](Conversation& c) {
         c.ask(says::kYear, "-4714").date("-4713", "1", "1").time("12", "0", "0");
         finish(c, field(2, "-365.000000000000", 5));
       }},
      {"month 0 and 13, day 0 and 32",
       [](Conversation& c) {
         c.ask(says::kYear, "2000").ask(says::kMonth, "0").ask(says::kMonth, "13");
         c.ask(says::kMonth, "12").ask(says::kDay, "0").ask(says::kDay, "32").ask(says::kDay, "31");
         c.time("0", "0", "0");
         finish(c, field(3, "2451909.50000000", 5));
       }},
      {"hour 24.5, -1 and 12.5, then 24",
       [](Conversation& c) {
         c.date("2000", "1", "1").ask(says::kHour, "24.5").ask(says::kHour, "-1");
         c.ask(says::kHour, "12.5").time("24", "0", "0");
         finish(c, field(3, "2451545.50000000", 5));
       }},
      {"minute 60 and 30.5, then 59",
       [](Conversation& c) {
         c.date("2000", "1", "1").ask(says::kHour, "0").ask(says::kMinute, "60");
         c.ask(says::kMinute, "30.5").ask(says::kMinute, "59").ask(says::kSecond, "0");
         finish(c, field(3, "2451544.54097222", 5));
       }},
      {"second -0.001, then 0",
       [](Conversation& c) {
         c.date("2000", "1", "1").ask(says::kHour, "12").ask(says::kMinute, "0");
         c.ask(says::kSecond, "-0.001").ask(says::kSecond, "0");
         finish(c, field(3, "2451545.00000000", 5));
       }},
      {"the first value of a line alone (2000 1 1, 1,2, 1/); hour T, then 12; minute F",
       [](Conversation& c) {
         c.date("2000 1 1", "1,2", "1/").ask(says::kHour, "T").ask(says::kHour, "12");
         c.ask(says::kMinute, "F").ask(says::kSecond, "0");
         finish(c, field(3, "2451545.00000000", 5));
       }},
      {"second 75.25 counts as 75.25 seconds",
       [](Conversation& c) {
         c.date("2000", "1", "1").time("12", "0", "75.25");
         finish(c, field(3, "2451545.00087095", 5));
       }},
  };
  expect_transcripts(cases);
}

// A day the month does not have: the month's text, then the month and the day again; the
// year is kept.
TEST(DialogueChecks, RefusesADayTheMonthDoesNotHave) {
  const Case cases[] = {
      {"31 April",
       [](Conversation& c) {
         c.date("2000", "4", "31").says(says::kApril).ask(says::kMonth, "4").ask(says::kDay, "30");
         c.time("0", "0", "0");
         finish(c, field(3, "2451664.50000000", 5));
       }},
      {"31 June, September, November",
       [](Conversation& c) {
         c.date("2000", "6", "31").says(says::kJune);
         c.ask(says::kMonth, "9").ask(says::kDay, "31").says(says::kSeptember);
         c.ask(says::kMonth, "11").ask(says::kDay, "31").says(says::kNovember);
         c.ask(says::kMonth, "5").ask(says::kDay, "31").time("0", "0", "0");
         finish(c, field(3, "2451695.50000000", 5));
       }},
      {"30 and 31 February of a leap year",
       [](Conversation& c) {
         c.date("2004", "2", "30").says(says::kFebruary);
         c.ask(says::kMonth, "2").ask(says::kDay, "31").says(says::kFebruary);
         c.ask(says::kMonth, "2").ask(says::kDay, "29").time("0", "0", "0");
         finish(c, field(3, "2453064.50000000", 5));
       }},
      {"30 February of a year that is a multiple of 100",
       [](Conversation& c) {
         c.date("1900", "2", "30").says(says::kFebruary);
         c.ask(says::kMonth, "3").ask(says::kDay, "1").time("0", "0", "0");
         finish(c, field(3, "2415079.50000000", 5));
       }},
  };
  expect_transcripts(cases);
}

struct LeapDay {
  const char* year;
  bool exists;
};

// 29 February is refused only in a year that is not a multiple of 4; a multiple of 100 is
// never tested, so 1900, 1700, 2100 and 1500 have one in either calendar.
TEST(DialogueChecks, AcceptsTwentyNinthFebruaryByTheLeapTest) {
  const LeapDay rows[] = {
      {"2001", false}, {"-1", false},  {"2003", false}, {"2004", true},
      {"0", true},     {"-4", true},   {"-4712", true}, {"1900", true},
      {"1700", true},  {"2100", true}, {"1500", true},  {"-100", true},
  };
  for (const LeapDay& row : rows) {
    SCOPED_TRACE(row.year);
    Conversation c;
    c.date(row.year, "2", "29");
    if (!row.exists) c.not_a_leap_year().ask(says::kMonth, "3").ask(says::kDay, "1");
    c.ask(says::kHour, "0").ask(says::kMinute, "0").ask(says::kSecond, "0");
    c.another("n").closing();
    RunResult r = converse(c);
    // The Julian Day is the concern of other tests: drop the result record before comparing.
    const std::string label = std::string(1, ' ') + std::string(says::kResultLabel);
    const std::size_t at = r.out.find(label);
    ASSERT_NE(at, std::string::npos);
    r.out.erase(at, label.size() + 24 + 2);
    EXPECT_EQ(r.out, c.output());
  }
}

TEST(DialogueChecks, TakesADateOfTheCalendarGapAsFifteenthOctober) {
  const Case cases[] = {
      {"5 October 1582 at 12:30:15",
       [](Conversation& c) {
         c.date("1582", "10", "5").calendar_gap().time("12", "30", "15");
         finish(c, field(3, "2299161.02100694", 5));
       }},
      {"14 October 1582 at midnight",
       [](Conversation& c) {
         c.date("1582", "10", "14").calendar_gap().time("0", "0", "0");
         finish(c, field(3, "2299160.50000000", 5));
       }},
      {"4 October 1582 passes",
       [](Conversation& c) {
         c.date("1582", "10", "4").time("0", "0", "0");
         finish(c, field(3, "2299159.50000000", 5));
       }},
      {"15 October 1582 passes",
       [](Conversation& c) {
         c.date("1582", "10", "15").time("12", "30", "15");
         finish(c, field(3, "2299161.02100694", 5));
       }},
      {"5 October of another year passes",
       [](Conversation& c) {
         c.date("1583", "10", "5").time("0", "0", "0");
         finish(c, field(3, "2299515.50000000", 5));
       }},
  };
  expect_transcripts(cases);
}

// Only a lower-case s as the first character, or an answer that supplies no value, asks
// for another date; the banner is not written again.
TEST(DialogueChecks, ConvertsAnotherDateOnlyForAnAnswerStartingWithLowerCaseS) {
  struct Answer {
    const char* typed;
    bool another;
  };
  const Answer rows[] = {{"s", true},  {"si", true},  {",", true},  {"sì", true},  {"S", false},
                         {"n", false}, {"no", false}, {"x", false}, {"'s'", true}, {"'S'", false}};
  for (const Answer& row : rows) {
    SCOPED_TRACE(row.typed);
    Conversation c;
    c.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
    c.another(row.typed);
    if (row.another) {
      c.date("2000", "1", "2").time("12", "0", "0").result(field(3, "2451546.00000000", 5));
      c.another("n");
    }
    c.closing();
    const RunResult r = converse(c);
    EXPECT_EQ(r.out, c.output());
    EXPECT_EQ(r.exit_status, 0);
  }
}

// The answers live for the whole run and start at zero: an answer that supplies no value
// keeps what was there, after a January date the shifted year and month.
TEST(DialogueChecks, KeepsTheLastValuesForAnAnswerThatSuppliesNone) {
  const Case cases[] = {
      {"first conversion: year 0, hour, minute and second 0",
       [](Conversation& c) {
         c.ask(says::kYear, ",").ask(says::kMonth, ",").ask(says::kMonth, "1");
         c.ask(says::kDay, "/").ask(says::kDay, "1").time(",", ",", ",");
         finish(c, field(3, "1721057.50000000", 5));
       }},
      {"after 2000-01-01 12:00: year 1999 kept, month 13 refused, day and time kept",
       [](Conversation& c) {
         c.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
         c.another("s").ask(says::kYear, ",").ask(says::kMonth, ",").ask(says::kMonth, "12");
         c.ask(says::kDay, ",").time(",", ",", ",");
         finish(c, field(3, "2451514.00000000", 5));
       }},
      {"after 2000-01-01 12:00: a null repeated (2*) keeps the month as well",
       [](Conversation& c) {
         c.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
         c.another(",").ask(says::kYear, ",").ask(says::kMonth, "2*").ask(says::kMonth, "12");
         c.ask(says::kDay, "/").time(",", ",", ",");
         finish(c, field(3, "2451514.00000000", 5));
       }},
  };
  expect_transcripts(cases);
}

}  // namespace
}  // namespace jdtest
