// A condition's value: the severity in bits 31-30 and the number in bits 15-0, which a report
// shows as a signed 16-bit number and the exit status carries in its low byte.
#include "runtime/runtime_condition.h"

#include <gtest/gtest.h>

namespace jd {
namespace {

TEST(RuntimeConditionValue, HoldsTheSeverityAndTheNumberInTheirBits) {
  struct Case {
    Severity severity;
    std::uint16_t number;
    RuntimeCondition value;
    int shown;
  };
  const Case cases[] = {
      {Severity::Severe, 24, 0xC0000018u, 24},
      {Severity::Error, 65, 0x80000041u, 65},
      {Severity::Info, 0xFFFF, 0x4000FFFFu, -1},
      {Severity::None, 0x8000, 0x00008000u, -32768},
  };
  for (const Case& k : cases) {
    const RuntimeCondition value = make_condition(k.severity, k.number);
    EXPECT_EQ(value, k.value) << k.number;
    EXPECT_EQ(severity_of(value), k.severity) << k.number;
    EXPECT_EQ(condition_number(value), k.shown) << k.number;
  }
}

}  // namespace
}  // namespace jd
