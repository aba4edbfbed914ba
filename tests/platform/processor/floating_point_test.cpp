// The floating-point control state that start-up sets: each step changes its own bits only.
#include "platform/processor/floating_point.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

#include "platform/process/test_hooks.h"
#include "platform/processor/floating_point_environment.h"

namespace {

using jd::platform::floating_point_control;

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
// The C library of Windows has neither: the exceptions that trap are those whose masks are clear
// in the x87 control word (and in MXCSR, seven bits higher), at the bits of their FE_ values.
int fegetexcept() {
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  return ~control & FE_ALL_EXCEPT;
}

void feenableexcept(int excepts) {
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>(control & ~excepts);
  asm volatile("fldcw %0" : : "m"(control));
  std::uint32_t sse = 0;
  asm volatile("stmxcsr %0" : "=m"(sse));
  sse &= ~(static_cast<std::uint32_t>(excepts) << 7);
  asm volatile("ldmxcsr %0" : : "m"(sse));
}
#endif

// Each test leaves the environment as it found it.
class FloatingPoint : public ::testing::Test {
 protected:
  void SetUp() override { std::fegetenv(&saved_); }
  void TearDown() override { std::fesetenv(&saved_); }
  std::fenv_t saved_{};
};

// The x87 control word and MXCSR, on x86 only.
class X87FloatingPoint : public FloatingPoint {
 protected:
  void SetUp() override {
    if (!floating_point_control().has_x87) GTEST_SKIP() << "no x87 unit on this machine";
    FloatingPoint::SetUp();
  }
};

TEST_F(X87FloatingPoint, DoublePrecisionChangesOnlyThePrecisionControl) {
  std::fesetround(FE_UPWARD);
  const auto before = floating_point_control().x87_control_word;
  jd::platform::set_double_precision();
  const auto after = floating_point_control().x87_control_word;
  EXPECT_EQ(after & 0x0300, 0x0200);
  EXPECT_EQ(after & ~0x0300, before & ~0x0300);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
}

TEST_F(X87FloatingPoint, MaskingSetsTheFiveMasksAndLeavesTheRestAlone) {
  // A flag that an x87 operation raised before (any arithmetic on 32-bit x86) would trap at
  // the next x87 instruction once its exception is unmasked.
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT);
  std::fesetround(FE_TOWARDZERO);
  const auto before = floating_point_control();
  ASSERT_EQ(before.trapped, fegetexcept());
  jd::platform::mask_floating_point_exceptions();
  const auto after = floating_point_control();
  EXPECT_EQ(after.x87_control_word & 0x3D, 0x3D);
  EXPECT_EQ(after.x87_control_word & ~0x3D, before.x87_control_word & ~0x3D);
  if (after.has_sse) {
    EXPECT_EQ(after.sse_control & 0x1E80u, 0x1E80u);
    EXPECT_EQ(after.sse_control & ~0x1E80u, before.sse_control & ~0x1E80u);
  }
  EXPECT_EQ(fegetexcept(), 0);
  EXPECT_EQ(after.trapped, 0);
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
}

// Elsewhere <cfenv> alone: doubles round to nearest, and no exception traps. A processor that
// cannot trap (many aarch64 ones, and qemu's) refuses feenableexcept; masking holds all the same.
TEST_F(FloatingPoint, OtherProcessorsRoundToNearestAndTrapNothing) {
  if (floating_point_control().has_x87)
    GTEST_SKIP() << "for processors without an x87 unit; on x86 the other FloatingPoint tests "
                    "check the set-up";
  std::fesetround(FE_UPWARD);
  jd::platform::set_double_precision();
  EXPECT_EQ(floating_point_control().rounding, FE_TONEAREST);
  feenableexcept(FE_DIVBYZERO | FE_OVERFLOW);
  jd::platform::mask_floating_point_exceptions();
  EXPECT_EQ(floating_point_control().trapped, 0);
  EXPECT_EQ(fegetexcept(), 0);
  EXPECT_EQ(floating_point_control().rounding, FE_TONEAREST);
}

TEST_F(FloatingPoint, ClearingLeavesNoFlagRaised) {
  volatile double three = 3.0;
  volatile double third = 1.0 / three;  // inexact
  static_cast<void>(third);
  ASSERT_NE(floating_point_control().raised_flags, 0);
  jd::platform::clear_floating_point_flags();
  EXPECT_EQ(floating_point_control().raised_flags, 0);
}

// Linux's link alone sends the program's <cfenv> calls to its own answers; they are compared
// with glibc's environment.
#if JDCONVERT_ANSWERS_FLOATING_POINT_ENVIRONMENT && !defined(_WIN32)
// The program's own answers to the <cfenv> calls, beside the C library's (this test is
// linked with libm): the same results and the same state left behind, for every argument.
TEST_F(X87FloatingPoint, TheRoundingDirectionIsSetAndReadAsTheCLibraryDoes) {
  const int directions[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO, 0x0400 | 1, -1};
  for (int direction : directions) {
    std::fesetround(FE_TONEAREST);
    const int library_result = std::fesetround(direction);
    std::fenv_t library_state;
    std::fegetenv(&library_state);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(__wrap_fesetround(direction), library_result) << direction;
    std::fenv_t own_state;
    std::fegetenv(&own_state);
    EXPECT_EQ(own_state.__control_word, library_state.__control_word) << direction;
    EXPECT_EQ(own_state.__mxcsr, library_state.__mxcsr) << direction;
    EXPECT_EQ(__wrap_fegetround(), std::fegetround()) << direction;
  }
}

// Every flag raised, and condition codes and a stack top in the x87 status word beside them.
void raise_flags_beside_other_status() {
  std::feraiseexcept(FE_ALL_EXCEPT);
  std::uint32_t environment[7];
  asm volatile("fnstenv %0" : "=m"(environment));
  environment[1] |= 0x4D00;  // C3, TOP 1, C2 and C0 beside the flags
  asm volatile("fldenv %0" : : "m"(environment));
}

TEST_F(X87FloatingPoint, FlagsAreClearedAndTestedAsTheCLibraryDoes) {
  const int sets[] = {
      0, FE_INEXACT, FE_DIVBYZERO | FE_OVERFLOW, FE_ALL_EXCEPT, FE_INVALID, FE_UNDERFLOW | 0x02,
      -1};
  for (int excepts : sets) {
    raise_flags_beside_other_status();
    for (int tested : sets)
      EXPECT_EQ(__wrap_fetestexcept(tested), std::fetestexcept(tested)) << tested;
    std::feclearexcept(excepts);
    std::fenv_t library_state;
    std::fegetenv(&library_state);
    raise_flags_beside_other_status();
    EXPECT_EQ(__wrap_feclearexcept(excepts), 0);
    std::fenv_t own_state;
    std::fegetenv(&own_state);
    EXPECT_EQ(own_state.__status_word, library_state.__status_word) << excepts;
    EXPECT_EQ(own_state.__mxcsr, library_state.__mxcsr) << excepts;
    EXPECT_EQ(__wrap_fetestexcept(FE_ALL_EXCEPT), std::fetestexcept(FE_ALL_EXCEPT)) << excepts;
  }
}
#endif

}  // namespace
