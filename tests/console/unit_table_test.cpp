// The run's unit blocks: the two default units and any other unit number in one table.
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

TEST_F(UnitTable, AUnitIsCreatedOnceAndFoundByItsNumber) {
  EXPECT_EQ(find_unit(kDefaultInputUnit), nullptr);
  EXPECT_EQ(find_unit(6), nullptr);
  for (std::int32_t number : {kDefaultInputUnit, kDefaultOutputUnit, -2, 0, 6}) {
    UnitBlock* unit = obtain_unit(number);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->number, number);
    EXPECT_EQ(obtain_unit(number), unit) << number;
    EXPECT_EQ(find_unit(number), unit) << number;
  }
  EXPECT_EQ(find_unit(-3), nullptr);
  forget_all_units();
  EXPECT_EQ(find_unit(kDefaultOutputUnit), nullptr);
  EXPECT_EQ(find_unit(6), nullptr);
}

TEST_F(UnitTable, ConnectedUnitsComeInIncreasingOrderOfNumber) {
  // The default units take their places among the others; unconnected units are left out.
  for (std::int32_t number : {6, kDefaultOutputUnit, -2, -7, kDefaultInputUnit, 0})
    obtain_unit(number)->connected = number != 0;
  std::vector<std::int32_t> numbers;
  for (const UnitBlock* unit = next_connected_unit(nullptr); unit != nullptr;
       unit = next_connected_unit(unit))
    numbers.push_back(unit->number);
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{-7, -4, -2, -1, 6}));
}

}  // namespace
}  // namespace jd
