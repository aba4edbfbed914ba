// Known instants typed into the real program, and the whole result record it shows for each.
#include <gtest/gtest.h>

#include <iterator>

#include "dialogue_transcript.h"

namespace jdtest {
namespace {

// The parts of the date and time are kept as the texts typed, not as numbers, so a row can also
// cover leading zeros (0837, 04, 07) and fractions of a second.
struct KnownInstant {
  const char* year;
  const char* month;
  const char* day;
  const char* hour;
  const char* minute;
  const char* second;
  std::string field;  // the 24 characters after the result label
  // Rows leave this out unless the day's answer should bring the three calendar-gap records; 10
  // October 1582 then gives 2299160.5, the same as 15 October.
  bool in_calendar_gap = false;
};

const KnownInstant kKnownInstants[] = {
    {"2000", "1", "1", "12", "0", "0", field(3, "2451545.00000000", 5)},
    {"2000", "1", "1", "24", "0", "0", field(3, "2451545.50000000", 5)},
    {"2000", "1", "1", "12", "0", "0.5", field(3, "2451545.00000579", 5)},
    {"2000", "1", "1", "12", "0", "75.25", field(3, "2451545.00087095", 5)},
    {"2000", "1", "1", "0", "0", "0.000001", field(3, "2451544.50000000", 5)},
    {"1999", "12", "31", "23", "59", "59.5", field(3, "2451544.49999421", 5)},
    {"1957", "10", "4", "19", "26", "24", field(3, "2436116.31000000", 5)},
    {"1987", "4", "10", "19", "21", "0", field(3, "2446896.30625000", 5)},
    {"1582", "10", "15", "0", "0", "0", field(3, "2299160.50000000", 5)},
    {"1582", "10", "4", "0", "0", "0", field(3, "2299159.50000000", 5)},
    {"1582", "10", "4", "24", "0", "0", field(3, "2299160.50000000", 5)},
    {"1582", "10", "10", "0", "0", "0", field(3, "2299160.50000000", 5), true},
    {"1582", "10", "10", "12", "30", "15", field(3, "2299161.02100694", 5), true},
    {"1900", "2", "28", "0", "0", "0", field(3, "2415078.50000000", 5)},
    {"1900", "2", "29", "0", "0", "0", field(3, "2415079.50000000", 5)},
    {"1900", "3", "1", "0", "0", "0", field(3, "2415079.50000000", 5)},
    {"2100", "3", "1", "0", "0", "0", field(3, "2488128.50000000", 5)},
    {"2007", "1", "21", "0", "0", "0", field(3, "2454121.50000000", 5)},
    {"2007", "2", "1", "0", "0", "0", field(3, "2454132.50000000", 5)},
    {"1600", "12", "31", "0", "0", "0", field(3, "2305812.50000000", 5)},
    {"0837", "04", "10", "07", "12", "00", field(3, "2026871.80000000", 5)},
    {"837", "4", "10", "7", "12", "0", field(3, "2026871.80000000", 5)},
    {"1", "1", "1", "0", "0", "0", field(3, "1721423.50000000", 5)},
    {"1", "1", "1", "12", "0", "0", field(3, "1721424.00000000", 5)},
    {"0", "1", "1", "0", "0", "0", field(3, "1721057.50000000", 5)},
    {"-1", "3", "1", "0", "0", "0", field(3, "1720751.50000000", 5)},
    {"-4712", "1", "1", "12", "0", "0", field(2, "0.000000000000000E+000", 0)},
    {"-4712", "1", "1", "0", "0", "0", field(1, "-0.500000000000000", 5)},
    {"-4713", "1", "1", "12", "0", "0", field(2, "-365.000000000000", 5)},
    {"-4713", "12", "31", "12", "0", "0", field(2, "-1.00000000000000", 5)},
    {"5879489", "12", "31", "0", "0", "0", field(3, "2149160685.50000", 5)},
    {"5879490", "2", "28", "0", "0", "0", field(3, "2149160744.50000", 5)},
};

void converse_about(Conversation& c, const KnownInstant& row) {
  c.date(row.year, row.month, row.day);
  if (row.in_calendar_gap) c.calendar_gap();
  c.time(row.hour, row.minute, row.second).result(row.field);
}

TEST(DialogueJulianDay, ShowsTheResultRecordOfEachKnownInstant) {
  for (const KnownInstant& row : kKnownInstants) {
    SCOPED_TRACE(::testing::Message() << row.year << '-' << row.month << '-' << row.day << ' '
                                      << row.hour << ':' << row.minute << ':' << row.second);
    Conversation c;
    converse_about(c, row);
    c.another("n").closing();
    const RunResult r = converse(c);
    EXPECT_EQ(r.out, c.output());
    EXPECT_EQ(r.exit_status, 0);
  }
}

// The same instants one after another in a single run: nothing of one conversion changes the
// next one's result.
TEST(DialogueJulianDay, ShowsEveryKnownInstantInOneRun) {
  Conversation c;
  const std::size_t count = std::size(kKnownInstants);
  for (std::size_t i = 0; i < count; ++i) {
    converse_about(c, kKnownInstants[i]);
    c.another(i + 1 < count ? "s" : "n");
  }
  c.closing();
  const RunResult r = converse(c);
  EXPECT_EQ(r.out, c.output());
  EXPECT_EQ(r.exit_status, 0);
}

// The result record spelled out once in full: a blank, the label, the 24-character field,
// CR LF, 50 bytes in all.
TEST(DialogueJulianDay, WritesTheResultAsOneRecordOfLabelAndField) {
  Conversation c;
  c.date("2000", "1", "1").time("12", "0", "0");
  const RunResult r = converse(c, Input::File);
  const std::string record = " Giorno giuliano numero:   2451545.00000000     \r\n";
  ASSERT_EQ(record.size(), 50u);
  EXPECT_EQ(r.out, c.output() + record + " Altra conversione?[s/n]\r\n");
}

// Years up to the highest the year prompt accepts keep counting whole days, also where the
// day count of the years no longer fits in 32 bits.
TEST(DialogueJulianDay, CountsTheDaysOfTheHighestYears) {
  Conversation c;
  c.date("2147483647", "12", "31").time("12", "0", "0");
  // Twelve digits before the point leave room for three decimals: 3 + 16 + 5 is still 24
  // characters.
  c.result(field(3, "784354017364.000", 5)).another("n").closing();
  const RunResult r = converse(c);
  EXPECT_EQ(r.out, c.output());
  EXPECT_EQ(r.exit_status, 0);
}

}  // namespace
}  // namespace jdtest
