// The floating-point control state that start-up sets: each step changes its own bits only.
#include "platform/floating_point.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

using jd::platform::floating_point_control;

class FloatingPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!floating_point_control().has_x87) GTEST_SKIP() << "no x87 unit on this machine";
    std::fegetenv(&saved_);
  }
  void TearDown() override { std::fesetenv(&saved_); }
  std::fenv_t saved_{};
};

TEST_F(FloatingPoint, DoublePrecisionChangesOnlyThePrecisionControl) {
  // A rounding direction other than the default, so that a call that rewrote the whole control
  // word would show in the checks below.
  std::fesetround(FE_UPWARD);
  const auto before = floating_point_control().x87_control_word;
  jd::platform::set_double_precision();
  const auto after = floating_point_control().x87_control_word;
  // Bits 8 and 9 hold the precision control; binary 10 there selects the 53-bit significand of a
  // double.
  EXPECT_EQ(after & 0x0300, 0x0200);
  EXPECT_EQ(after & ~0x0300, before & ~0x0300);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
}

TEST_F(FloatingPoint, MaskingSetsTheFiveMasksAndLeavesTheRestAlone) {
  // Unmasks the five exceptions first, so that the masking has bits to set.
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT);
  std::fesetround(FE_TOWARDZERO);
  const auto before = floating_point_control();
  jd::platform::mask_floating_point_exceptions();
  const auto after = floating_point_control();
  // 0x3D is bit 0 and bits 2 to 5; bit 1, the denormal mask, is left out and so must stay
  // unchanged. MXCSR has the same masks seven bits higher: 0x3D << 7 is 0x1E80.
  EXPECT_EQ(after.x87_control_word & 0x3D, 0x3D);
  EXPECT_EQ(after.x87_control_word & ~0x3D, before.x87_control_word & ~0x3D);
  if (after.has_sse) {
    EXPECT_EQ(after.sse_control & 0x1E80u, 0x1E80u);
    EXPECT_EQ(after.sse_control & ~0x1E80u, before.sse_control & ~0x1E80u);
  }
  EXPECT_EQ(fegetexcept(), 0);
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
}

TEST_F(FloatingPoint, ClearingLeavesNoFlagRaised) {
  // volatile keeps the division at run time; folded by the compiler, it would raise no flag.
  volatile double three = 3.0;
  volatile double third = 1.0 / three;  // inexact
  static_cast<void>(third);
  ASSERT_NE(floating_point_control().raised_flags, 0);
  jd::platform::clear_floating_point_flags();
  EXPECT_EQ(floating_point_control().raised_flags, 0);
}

}  // namespace
