#include "runtime/environment_switch.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_handles.h"

namespace jd {
namespace {

struct SwitchCase {
  const char* value;
  bool on;
};

TEST(EnvironmentSwitch, ValueRule) {
  // A first letter t or y, in either case, is on whatever follows; otherwise the value must be
  // digits alone, at least one of them not zero. So "tomorrow" is on, "on" and "1a" are off, and
  // the long row of nines is on though no 64-bit integer holds it.
  const SwitchCase cases[] = {
      {"t", true},
      {"T", true},
      {"true", true},
      {"y", true},
      {"Y", true},
      {"yes", true},
      {"Yx", true},
      {"tomorrow", true},
      {"1", true},
      {"7", true},
      {"01", true},
      {"10", true},
      {"0000000000000000000001", true},
      {"99999999999999999999999", true},
      {"", false},
      {"0", false},
      {"00", false},
      {"000", false},
      {"no", false},
      {"n", false},
      {"false", false},
      {"F", false},
      {" 1", false},
      {"1 ", false},
      {" y", false},
      {"+1", false},
      {"-1", false},
      {"1.0", false},
      {"2.5", false},
      {"0x1", false},
      {"on", false},
      {"1a", false},
      {"a1", false},
  };
  for (const SwitchCase& c : cases)
    EXPECT_EQ(switch_value_is_on(c.value), c.on) << '"' << c.value << '"';
}

// The variable is found whatever the case of its name; unset is off.
TEST(EnvironmentSwitch, NameMatchedWithoutRegardToCase) {
  const char* name = "JDTEST_Switch_Name";
  test::unset_environment(name);
  EXPECT_FALSE(environment_switch("JDTEST_SWITCH_NAME"));
  test::set_environment(name, "Y");
  EXPECT_TRUE(environment_switch("JDTEST_SWITCH_NAME"));
  EXPECT_TRUE(environment_switch("jdtest_switch_name"));
  test::set_environment(name, "0");
  EXPECT_FALSE(environment_switch("jdtest_switch_name"));
  test::set_environment(name, "");
  EXPECT_FALSE(environment_switch("JDTEST_SWITCH_NAME"));
  test::unset_environment(name);
}

// Variables are passed over on their first letter first: one that differs only there is not
// the switch, one whose first letter differs only in case is.
TEST(EnvironmentSwitch, FirstLetterMatchedWithoutRegardToCase) {
  test::set_environment("kdtest_first_letter", "yes");
  test::unset_environment("jdtest_first_letter");
  EXPECT_FALSE(environment_switch("JDTEST_FIRST_LETTER"));
  test::set_environment("jdtest_first_letter", "yes");
  EXPECT_TRUE(environment_switch("JDTEST_FIRST_LETTER"));
  EXPECT_TRUE(environment_switch("jDTEST_FIRST_LETTER"));
  test::unset_environment("jdtest_first_letter");
  test::unset_environment("kdtest_first_letter");
}

}  // namespace
}  // namespace jd
