// Environment variables are found whatever the case of the name asked for, in the C
// library's copy of the environment (which _putenv_s keeps on Windows).
#include "platform/process/environment.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_handles.h"

namespace jd::platform {
namespace {

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    test::set_environment("JdConvert_Mixed_Case", "mixed");
    test::set_environment("JDCONVERT_EQUALS", "a=b=c");
    test::set_environment("JDCONVERT_PREFIX_LONGER", "longer");
  }
  void TearDown() override {
    for (const char* name : {"JdConvert_Mixed_Case", "JDCONVERT_EQUALS", "JDCONVERT_PREFIX_LONGER"})
      test::unset_environment(name);
  }
};

TEST_F(Environment, NamesMatchWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* expected;  // nullptr: no variable matches
  };
  const Case cases[] = {
      {"JdConvert_Mixed_Case", "mixed"},
      {"JDCONVERT_MIXED_CASE", "mixed"},
      {"jdconvert_mixed_case", "mixed"},
      {"jDcOnVeRt_mIxEd_cAsE", "mixed"},
      {"jdconvert_equals", "a=b=c"},  // the value runs to the end, past any '='
      {"JDCONVERT_PREFIX", nullptr},  // the start of a longer name is no match
      {"JDCONVERT_PREFIX_LONGER_STILL", nullptr},
      {"JDCONVERT_MIXED_CAS", nullptr},
      {"JDCONVERT_ABSENT", nullptr},
  };
  for (const Case& c : cases) {
    const char* text = environment_text(c.name);
    const std::optional<std::string> value = environment_value(c.name);
    if (c.expected == nullptr) {
      EXPECT_EQ(text, nullptr) << c.name;
      EXPECT_FALSE(value.has_value()) << c.name;
    } else {
      ASSERT_NE(text, nullptr) << c.name;
      EXPECT_STREQ(text, c.expected) << c.name;
      EXPECT_EQ(value, std::string(c.expected)) << c.name;
    }
  }
}

TEST_F(Environment, TheTextStaysWhereTheEnvironmentHoldsIt) {
  const char* first = environment_text("jdconvert_mixed_case");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(environment_text("JDCONVERT_MIXED_CASE"), first);
  const std::string copy = *environment_value("JdConvert_Mixed_Case");
  EXPECT_STREQ(first, copy.c_str());
}

TEST_F(Environment, AChangedValueIsSeen) {
  test::set_environment("JdConvert_Mixed_Case", "changed");
  EXPECT_EQ(environment_value("jdconvert_mixed_case"), std::string("changed"));
}

}  // namespace
}  // namespace jd::platform
