// Start-up and the normal end, watched from outside through the fault program, whose main
// routine runs inside the program's own start-up; and the division check in this process.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cfenv>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "runtime/division_check.h"
#include "support/run_program.h"
#include "support/test_handles.h"

namespace {

// The fault program is started through run_program, POSIX's; the end-to-end tests of the
// Windows build (tests/windows) start jdconvert.exe there.
#if !defined(_WIN32)

jdtest::RunResult run_case(const std::string& which,
                           std::map<std::string, std::string> environment = {}) {
  jdtest::RunOptions options;
  options.program = FAULT_PROGRAM;
  options.arguments = {which};
  options.environment = std::move(environment);
  return jdtest::run_program(options);
}

TEST(StartUp, AMainRoutineThatWritesNothingLeavesNothingOnEitherStream) {
  jdtest::RunResult r = run_case("none", {{"FOR_RUN_FLAWED_PROCESSOR", "1"}});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

// The dialogue computes in 53-bit precision with rounding to nearest and every exception
// masked: in the x87 unit and in SSE alike on x86, by <cfenv> elsewhere.
TEST(StartUp, FloatingPointEnvironmentOfTheMainRoutine) {
  jdtest::RunResult r = run_case("fp-environment");
  unsigned has_x87 = 0, control = 0, has_sse = 0, sse = 0, trapped = 0, rounding = 0, flags = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "x87 %u %x sse %u %x trapped %x rounding %x flags %x",
                        &has_x87, &control, &has_sse, &sse, &trapped, &rounding, &flags),
            7)
      << r.out;
  EXPECT_EQ(trapped, 0u);
  EXPECT_EQ(rounding, static_cast<unsigned>(FE_TONEAREST));
  if (!has_x87) return;
  EXPECT_EQ(control & 0x0300u, 0x0200u) << std::hex << control;  // 53-bit significand
  EXPECT_EQ(control & 0x0C00u, 0u) << std::hex << control;       // to nearest
  EXPECT_EQ(control & 0x003Fu, 0x003Fu) << std::hex << control;  // five masks + denormal
  if (has_sse) {
    EXPECT_EQ(sse & 0x1F80u, 0x1F80u) << std::hex << sse;  // the masks
    EXPECT_EQ(sse & 0x6000u, 0u) << std::hex << sse;       // to nearest
  }
}

// FOR_NOERROR_DIALOGS on: no core file and no crash report, by the soft core-file limit.
struct DialogsCase {
  const char* value;  // nullptr: the variable is not set
  bool limit_zero;
};
void PrintTo(const DialogsCase& c, std::ostream* os) {
  if (c.value == nullptr)
    *os << "FOR_NOERROR_DIALOGS unset";
  else
    *os << "FOR_NOERROR_DIALOGS=\"" << c.value << '"';
}
class NoErrorDialogs : public ::testing::TestWithParam<DialogsCase> {};

TEST_P(NoErrorDialogs, SetsTheCoreFileLimitToZeroOnlyWhenOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers set the core-file limit of the program to 0 themselves";
#endif
  rlimit saved{};
  getrlimit(RLIMIT_CORE, &saved);
  rlimit raised = saved;
  raised.rlim_cur =
      saved.rlim_max == RLIM_INFINITY || saved.rlim_max > 4096 ? 4096 : saved.rlim_max;
  if (raised.rlim_cur == 0) GTEST_SKIP() << "the hard core-file limit is 0 here";
  setrlimit(RLIMIT_CORE, &raised);
  std::map<std::string, std::string> environment;
  if (GetParam().value != nullptr) environment["FOR_NOERROR_DIALOGS"] = GetParam().value;
  jdtest::RunResult r = run_case("core-limit", environment);
  setrlimit(RLIMIT_CORE, &saved);
  EXPECT_EQ(r.out,
            GetParam().limit_zero ? "core 0\n" : "core " + std::to_string(raised.rlim_cur) + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NoErrorDialogs,
    ::testing::Values(DialogsCase{"y", true}, DialogsCase{"True", true}, DialogsCase{"1", true},
                      DialogsCase{"007", true}, DialogsCase{"0", false}, DialogsCase{"no", false},
                      DialogsCase{"", false}, DialogsCase{nullptr, false}),
    // Not digits alone: ctest would show such a name as the printed case instead.
    [](const auto& info) {
      const char* value = info.param.value;
      if (value == nullptr) return std::string("unset");
      return *value == '\0' ? std::string("empty") : std::string("value_") + value;
    });
#endif

TEST(DivisionCheck, ACorrectDivisionLeavesNoRemainder) {
  EXPECT_EQ(jd::division_remainder(4195835.0, 3145727.0), 0.0);
  EXPECT_NE(jd::division_remainder(1.0, 49.0), 0.0);  // the operands of the flaw below
}

TEST(DivisionCheckDeathTest, AFlawedDivisionEndsTheRunWithCondition201) {
  EXPECT_EXIT(
      {
        jd::test::unset_environment("FOR_RUN_FLAWED_PROCESSOR");
        jd::check_division_with(1.0, 49.0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(jd::test::severe_exit_status(201)),
      jd::test::as_seen_by_death_test(
          "^forrtl: severe \\(201\\): floating-point division flaw detected, please update the "
          "processor\r\r\n"));
}

TEST(DivisionCheckDeathTest, FlawedProcessorSwitchLetsTheRunGoOnSilently) {
  EXPECT_EXIT(
      {
        jd::test::set_environment("FOR_RUN_FLAWED_PROCESSOR", "yes");
        jd::check_division_with(1.0, 49.0);
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "^$");
}

}  // namespace
