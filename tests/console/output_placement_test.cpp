#include "console/output_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/double_field.h"
#include "output_fixture.h"

namespace jd {
namespace {

using test::OutputUnit;
using test::Pipe;

// is_text selects which of the two values counts; the T and D helpers below fill the other with an
// empty text or zero.
struct Item {
  bool is_text;
  std::string text;
  double value;
};
Item T(std::string text) { return {true, std::move(text), 0.0}; }
Item T(std::size_t n, char c) { return {true, std::string(n, c), 0.0}; }
Item D(double value) { return {false, {}, value}; }

std::string field(double value) {
  DoubleField f = format_double_field(value);
  return std::string(f.begin(), f.end());
}
std::string line(const std::string& characters) { return characters + "\r\n"; }

// One statement of the given items, as the statement lays them out.
std::string statement_bytes(const std::vector<Item>& items) {
  // Declared before the unit, so it is destroyed after it and its path can still be opened when
  // the unit connects.
  Pipe pipe;
  OutputUnit out(pipe.path());
  EXPECT_EQ(out.connection, kNoCondition);
  begin_record(out.unit);
  for (const Item& item : items) {
    OutputItem o =
        item.is_text ? OutputItem::of_text(item.text) : OutputItem::of_double(item.value);
    EXPECT_EQ(place_item(out.unit, o), kNoCondition);
  }
  // This has to come before the drain, as it finishes the record still being filled, and the
  // unit's destructor throws away what is left collected.
  EXPECT_EQ(end_last_record(out.unit), kNoCondition);
  return pipe.drain();
}

struct PlacementCase {
  const char* what;
  std::vector<Item> items;
  std::string expected;
};

TEST(OutputPlacement, StatementsGiveTheirRecords) {
  const std::string banner = "Questo programma chiede la data e l'ora    ";
  const std::string a79(79, 'a'), a55(55, 'a'), a56(56, 'a'), a57(57, 'a');
  // The limits follow from 80 positions, a number taking 24 and a text at the start of a record
  // one blank. Behind a text of 55 a number just fits, 1 + 55 + 24 = 80; behind 56 it starts a new
  // record. After a number, a text of 56 would fit without its separating blank, 24 + 56 = 80, so
  // it stays and is cut into 55 and 1. A text of 57 would not, so it moves on whole.
  const PlacementCase cases[] = {
      {"a text line: a blank, the text with its trailing blanks", {T(banner)}, line(" " + banner)},
      {"44 asterisks", {T(44, '*')}, line(" " + std::string(44, '*'))},
      {"the result line",
       {T("Giorno giuliano numero:"), D(2451545.0)},
       line(" Giorno giuliano numero:   2451545.00000000     ")},
      {"an empty text alone", {T("")}, line(" ")},
      {"text after text: no separator", {T("ab"), T("cd")}, line(" abcd")},
      {"79 bytes fill one record", {T(a79)}, line(" " + a79)},
      {"80 bytes: 79 and 1", {T(80, 'a')}, line(" " + a79) + line(" a")},
      {"100 bytes: 79 and 21", {T(100, 'a')}, line(" " + a79) + line(" " + std::string(21, 'a'))},
      {"158 bytes: two full pieces", {T(158, 'a')}, line(" " + a79) + line(" " + a79)},
      {"a number behind 55 bytes ends at position 80",
       {T(a55), D(1.0)},
       line(" " + a55 + field(1.0))},
      {"a number behind 56 bytes starts the next record",
       {T(a56), D(1.0)},
       line(" " + a56) + line(field(1.0))},
      {"a number first: no leading blank", {D(0.5)}, line(field(0.5))},
      {"three numbers fill 72 positions, a fourth starts a record",
       {D(1.0), D(2.0), D(3.0), D(4.0)},
       line(field(1.0) + field(2.0) + field(3.0)) + line(field(4.0))},
      {"text after a number: one separating blank", {D(1.0), T("xy")}, line(field(1.0) + " xy")},
      {"an empty text after a number places only the blank",
       {D(1.0), T("")},
       line(field(1.0) + " ")},
      {"text, number, text", {T("a"), D(-0.05), T("b")}, line(" a" + field(-0.05) + " b")},
      {"a text that does not fit after a number moves on; the blank stays behind",
       {D(1.0), T(a57)},
       line(field(1.0) + " ") + line(" " + a57)},
      {"a text that fits only without its separator is cut",
       {D(1.0), T(a56)},
       line(field(1.0) + " " + a55) + line(" a")},
      {"a text longer than the rest of a record moves to a new one",
       {T(50, 'a'), T(40, 'b')},
       line(" " + std::string(50, 'a')) + line(" " + std::string(40, 'b'))},
      {"a text that fills the rest exactly",
       {T(78, 'a'), T("b")},
       line(" " + std::string(78, 'a') + "b")},
      {"a long text behind a short one: new record, then pieces",
       {T("x"), T(100, 'a')},
       line(" x") + line(" " + a79) + line(" " + std::string(21, 'a'))},
  };
  for (const PlacementCase& c : cases) EXPECT_EQ(statement_bytes(c.items), c.expected) << c.what;
}

TEST(OutputPlacement, RecordsNeverHoldMoreThanEightyCharacters) {
  // Mixed statements of every text length up to 200 around numbers.
  for (std::size_t n = 0; n <= 200; ++n) {
    // The text of n characters stands between two numbers, so its length shifts where the second
    // number and the later texts fall.
    std::string bytes = statement_bytes({D(1.0), T(n, 'a'), D(2.0), T(n / 2, 'b'), T(3, 'c')});
    std::size_t start = 0, end;
    while ((end = bytes.find("\r\n", start)) != std::string::npos) {
      EXPECT_LE(end - start, 80u) << "text of " << n;
      start = end + 2;
    }
    // Equal only if the output ends with a line end, so no unfinished record is left over.
    EXPECT_EQ(start, bytes.size()) << "text of " << n;
  }
}

// The record's state after a text, for comparing the two roads.
struct Placed {
  std::size_t position;
  int free_positions;
  bool leading_blank_pending;
  PreviousItem previous_item;
  std::string characters;
  bool operator==(const Placed&) const = default;
};
Placed placed(const UnitBlock& unit) {
  const OutputFields& out = unit.output;
  return {out.position, out.free_positions, out.leading_blank_pending, out.previous_item,
          std::string(out.buffer.data() + out.record_start, out.position - out.record_start)};
}

// The quick road of a statement of one text, against begin_record and place_text: the same
// record wherever it takes the text (shorter than the line), only a new record where it
// declines; whatever the unit's record held before.
TEST(OutputPlacement, TextRecordsAreThoseThatPlaceTextBuilds) {
  for (std::size_t n = 0; n <= 200; ++n) {
    const std::string text(n, 'a');
    for (bool after_a_statement : {false, true}) {
      Pipe quick_pipe, general_pipe;
      OutputUnit quick(quick_pipe.path()), general(general_pipe.path());
      for (UnitBlock* unit : {&quick.unit, &general.unit}) {
        if (!after_a_statement) continue;
        begin_record(*unit);
        ASSERT_EQ(place_double(*unit, 1.0), kNoCondition);
        ASSERT_EQ(end_last_record(*unit), kNoCondition);
      }
      const bool taken = begin_text_record(quick.unit, text);
      begin_record(general.unit);
      EXPECT_EQ(taken, n < 80) << n;
      if (!taken) {
        EXPECT_EQ(placed(quick.unit), placed(general.unit)) << n;
        continue;
      }
      ASSERT_EQ(place_text(general.unit, text), kNoCondition);
      EXPECT_EQ(placed(quick.unit), placed(general.unit)) << n;
      EXPECT_EQ(end_last_record(quick.unit), kNoCondition);
      EXPECT_EQ(end_last_record(general.unit), kNoCondition);
      EXPECT_EQ(quick_pipe.drain(), general_pipe.drain()) << n;
    }
  }
}

}  // namespace
}  // namespace jd
