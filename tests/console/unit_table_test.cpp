// The run's unit blocks: the default input unit and the default output unit.
#include "console/unit_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace jd {
namespace {

class UnitTable : public ::testing::Test {
 protected:
  void SetUp() override { forget_all_units(); }
  void TearDown() override { forget_all_units(); }
};

TEST_F(UnitTable, ADefaultUnitIsCreatedOnceAndFoundByItsNumber) {
  EXPECT_EQ(find_unit(kDefaultInputUnit), nullptr);
  for (std::int32_t number : {kDefaultInputUnit, kDefaultOutputUnit}) {
    UnitBlock* unit = obtain_unit(number);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->number, number);
    EXPECT_EQ(obtain_unit(number), unit) << number;
    EXPECT_EQ(find_unit(number), unit) << number;
  }
  forget_all_units();
  EXPECT_EQ(find_unit(kDefaultOutputUnit), nullptr);
}

TEST_F(UnitTable, NoOtherUnitNumberHasABlock) {
  for (std::int32_t number : {-7, -3, -2, 0, 6}) {
    EXPECT_EQ(obtain_unit(number), nullptr) << number;
    EXPECT_EQ(find_unit(number), nullptr) << number;
  }
}

// Each walk takes the units its flag names, the input unit (-4) before the output unit (-1).
TEST_F(UnitTable, ConnectedAndPublishedUnitsComeInIncreasingOrderOfNumber) {
  using Numbers = std::vector<std::int32_t>;
  const Numbers both = {kDefaultInputUnit, kDefaultOutputUnit};
  struct Case {
    const char* what;
    bool input_connected, input_published, output_connected, output_published;
    Numbers connected, published;
  } cases[] = {
      {"both, both published", true, true, true, true, both, both},
      {"both, the output not yet published", true, true, true, false, both, {kDefaultInputUnit}},
      {"the output alone", false, false, true, true, {kDefaultOutputUnit}, {kDefaultOutputUnit}},
      {"neither", false, false, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    forget_all_units();
    // Created in the other order, so that the order found is the numbers'.
    UnitBlock& output = *obtain_unit(kDefaultOutputUnit);
    UnitBlock& input = *obtain_unit(kDefaultInputUnit);
    input.connected = c.input_connected;
    input.published = c.input_published;
    output.connected = c.output_connected;
    output.published = c.output_published;
    Numbers connected, published;
    for (const UnitBlock* unit = next_connected_unit(nullptr); unit != nullptr;
         unit = next_connected_unit(unit))
      connected.push_back(unit->number);
    for (const UnitBlock* unit = next_published_unit(nullptr); unit != nullptr;
         unit = next_published_unit(unit))
      published.push_back(unit->number);
    EXPECT_EQ(connected, c.connected) << c.what;
    EXPECT_EQ(published, c.published) << c.what;
  }
}

}  // namespace
}  // namespace jd
