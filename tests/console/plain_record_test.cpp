// The quick road of an input statement against the general one: wherever the quick road
// takes a record, the scanner and the conversions must give the same condition (none), the
// same item bits, the same ValueScan and the same position; where it declines, it must have
// changed nothing.
#include "console/plain_record.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/perform_input_statement.h"
#include "console/scan_value.h"

namespace jd {
namespace {

// A unit whose current record is `text`, as read_record leaves it, with no handle: a road
// that looked for a further record would fail to read it.
struct RecordUnit {
  explicit RecordUnit(const std::string& text) {
    unit.number = kDefaultInputUnit;
    unit.input.record.assign(text.begin(), text.end());
    unit.input.record.resize(text.size() + 8192, '\n');
    unit.input.record_end = text.size();
    EXPECT_EQ(obtain_value_buffer(unit.input), kNoCondition);
  }
  UnitBlock unit;
};

// An item of each kind, its bytes filled with a marker before the statement.
struct Item {
  explicit Item(ItemKind kind) : kind(kind) { std::memset(bytes, 0x5A, sizeof bytes); }
  InputItem input() {
    switch (kind) {
      case ItemKind::Integer: return {kind, bytes, sizeof(std::int32_t)};
      case ItemKind::Single: return {kind, bytes, sizeof(float)};
      case ItemKind::Double: return {kind, bytes, sizeof(double)};
      case ItemKind::Text: return InputItem::of_text(bytes, 3);
    }
    return {};
  }
  ItemKind kind;
  alignas(double) char bytes[8];
};

const char* kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::Integer: return "integer";
    case ItemKind::Single: return "single";
    case ItemKind::Double: return "double";
    case ItemKind::Text: return "text";
  }
  return "";
}

// Where the scan's value lies: an offset in the record, or in the value buffer.
std::string where(const UnitBlock& unit) {
  const ValueScan& scan = unit.input.scan;
  if (scan.value == nullptr) return "none";
  const char* record = unit.input.record.data();
  const char* buffer = unit.input.value_buffer.get();
  const std::string_view value(scan.value, scan.value_length);
  if (scan.value >= record && scan.value < record + unit.input.record.size())
    return "record+" + std::to_string(scan.value - record) + " " + std::string(value);
  if (scan.value == buffer) return "buffer " + std::string(value);
  return "elsewhere";
}

// Compares the two roads on one record and item kind; gives back whether the quick one took it.
bool compare_roads(const std::string& text, ItemKind kind) {
  const std::string what = ::testing::PrintToString(text) + " into a " + kind_name(kind);
  RecordUnit quick_unit(text), general_unit(text);
  Item quick_item(kind), general_item(kind);
  const bool taken = store_plain_record(quick_unit.unit, quick_item.input());
  const ValueScan& quick = quick_unit.unit.input.scan;
  if (!taken) {
    EXPECT_EQ(std::memcmp(quick_item.bytes, Item(kind).bytes, sizeof quick_item.bytes), 0) << what;
    EXPECT_EQ(quick_unit.unit.input.position, 0u) << what;
    EXPECT_EQ(quick.value, nullptr) << what;
    EXPECT_EQ(quick.value_class, ValueClass::None) << what;
    return false;
  }
  const RuntimeCondition general_condition =
      scan_and_store_value(general_unit.unit, general_item.input());
  const ValueScan& general = general_unit.unit.input.scan;
  EXPECT_EQ(condition_number(general_condition), 0) << what;
  EXPECT_EQ(std::memcmp(quick_item.bytes, general_item.bytes, sizeof quick_item.bytes), 0) << what;
  EXPECT_EQ(quick_unit.unit.input.position, general_unit.unit.input.position) << what;
  EXPECT_EQ(where(quick_unit.unit), where(general_unit.unit)) << what;
  EXPECT_EQ(quick.value_class, general.value_class) << what;
  EXPECT_EQ(quick.integer_form, general.integer_form) << what;
  EXPECT_EQ(quick.repeat_count, general.repeat_count) << what;
  EXPECT_EQ(quick.opened_complex, general.opened_complex) << what;
  return true;
}

struct Edge {
  std::string record;
  // Which item kinds the quick road takes it for: integer, single, double, text.
  bool integer, single, real, text;
};

constexpr bool kDoubleDecimalsQuick = FLT_EVAL_METHOD == 0;

TEST(PlainRecord, TakesTheEdgesItCanAndGivesTheGeneralRoadsResults) {
  const bool d = kDoubleDecimalsQuick;
  const Edge edges[] = {
      {"1583", true, true, true, true},
      {"+12", true, true, true, true},
      {"-12", true, true, true, true},
      {"-0", true, true, true, true},
      {"-0.0", false, true, d, true},
      {"0.5", false, true, d, true},
      {"5.", false, true, d, true},
      {".5", false, false, false, true},
      {"+", false, false, false, true},
      {"-", false, false, false, true},
      {"+-1", false, false, false, true},
      {"1.2.3", false, false, false, true},
      {"2147483647", true, false, true, true},
      {"2147483648", false, false, true, true},
      {"-2147483648", true, false, true, true},
      {"-2147483649", false, false, true, true},
      {"16777215", true, true, true, true},
      {"16777216", true, true, true, true},
      {"16777217", true, false, true, true},
      {"1677721.7", false, false, d, true},
      {"0.1234567", false, true, d, true},
      {"0.12345678", false, false, d, true},
      {"9007199254740991", false, false, true, true},
      {"9007199254740992", false, false, true, true},
      {"9007199254740993", false, false, false, true},
      {"900719925474099.2", false, false, d, true},
      {"000000000000000012", true, true, true, true},       // 18 digits
      {"0000000000000000012", false, false, false, true},   // 19 digits
      {"00000000000000000012", false, false, false, true},  // 20 digits
      {"1.00000000000000001", false, false, false, true},   // 18 digits, above 2^53
      {"0.00000000000000001", false, false, d, true},       // 18 digits, 17 behind the point
      {"0.000000000000000001", false, false, false, true},  // 19 digits
      {"12.5e1", false, false, false, true},
      {"12d0", false, false, false, true},
      {"12 ", false, false, false, false},
      {" 12", false, false, false, false},
      {"12,", false, false, false, false},
      {"12/", false, false, false, false},
      {"3*4", false, false, false, false},
      {std::string("12\0", 3), false, false, false, false},
      {"12\r", false, false, false, true},
      {"(1,2)", false, false, false, false},
      {"s", false, false, false, true},
      {"n", false, false, false, true},
      {"si", false, false, false, true},
      {"sì", false, false, false, true},
      {"s\r", false, false, false, true},
      {"T", false, false, false, true},
      {".t.", false, false, false, true},
      {"12", true, true, true, true},
      {"s ", false, false, false, false},
      {"s,", false, false, false, false},
      {"s/", false, false, false, false},
      {"'s'", false, false, false, false},
      {"\"s\"", false, false, false, false},
      {"2*s", false, false, false, false},
      {std::string("s\0", 2), false, false, false, false},
      {"", false, false, false, false},
      {std::string(64, 'x'), false, false, false, true},
      {std::string(65, 'x'), false, false, false, false},
      {std::string(2049, 'x'), false, false, false, false},
      {std::string(2050, 'x'), false, false, false, false},
  };
  for (const Edge& e : edges) {
    const std::string what = ::testing::PrintToString(e.record);
    EXPECT_EQ(compare_roads(e.record, ItemKind::Integer), e.integer) << what;
    EXPECT_EQ(compare_roads(e.record, ItemKind::Single), e.single) << what;
    EXPECT_EQ(compare_roads(e.record, ItemKind::Double), e.real) << what;
    EXPECT_EQ(compare_roads(e.record, ItemKind::Text), e.text) << what;
  }
}

// Records drawn from a grammar of the pieces that an answer is made of.
std::string drawn_record(std::mt19937_64& random) {
  static const std::vector<std::string> pieces = {"0",
                                                  "1",
                                                  "5",
                                                  "9",
                                                  "7",
                                                  "00",
                                                  "16777216",
                                                  "2147483648",
                                                  "9007199254740993",
                                                  ".",
                                                  "+",
                                                  "-",
                                                  "e",
                                                  "D",
                                                  "q",
                                                  "*",
                                                  ",",
                                                  "/",
                                                  " ",
                                                  "\t",
                                                  "(",
                                                  ")",
                                                  "'",
                                                  "\"",
                                                  "T",
                                                  "f",
                                                  "s",
                                                  "x",
                                                  std::string("\0", 1),
                                                  "\r",
                                                  "\xC3\xAC"};
  std::string record;
  const int count = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < count; ++i) {
    // Digits and points most of the time: the records the quick road may take.
    const std::size_t piece = random() % 4 != 0 ? random() % 11 : random() % pieces.size();
    record += pieces[piece];
  }
  return record;
}

TEST(PlainRecord, AgreesWithTheGeneralRoadOverAGrammarOfRecords) {
  std::mt19937_64 random(20070131);
  int taken = 0;
  for (int i = 0; i < 40000; ++i) {
    const std::string record = drawn_record(random);
    for (ItemKind kind : {ItemKind::Integer, ItemKind::Single, ItemKind::Double, ItemKind::Text})
      taken += compare_roads(record, kind) ? 1 : 0;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(taken, 10000);  // the grammar reaches the quick road, not only the general one
}

// The general road converts to nearest whatever the rounding direction is; the quick road
// leaves a real with a point to it then, and still takes whole numbers, which are exact.
TEST(PlainRecord, LeavesRealsWithAPointToTheGeneralRoadWhenNotRoundingToNearest) {
  const int saved = std::fegetround();
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  const bool point_taken = compare_roads("0.1", ItemKind::Single);
  const bool whole_taken = compare_roads("12", ItemKind::Single);
  std::fesetround(saved);
  EXPECT_FALSE(point_taken);
  EXPECT_TRUE(whole_taken);
}

}  // namespace
}  // namespace jd
