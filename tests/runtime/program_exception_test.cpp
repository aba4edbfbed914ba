// The program-exception handler's choices that depend on the signal dispositions: an
// exception whose signal the program handles itself is passed on without a report.
#include "runtime/program_exception.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "support/test_handles.h"

namespace {

using jd::test::severe_exit_status;

void programs_own_handler(int) {}

struct DispositionCase {
  const char* what;
  std::uint32_t code;
  int signal_number;
  void (*disposition)(int);  // what the program set for that signal
  int exit_status;           // 50: passed on without a report; otherwise the report's status
  const char* written;
};
void PrintTo(const DispositionCase& c, std::ostream* out) { *out << c.what; }

class OwnHandlerDeathTest : public ::testing::TestWithParam<DispositionCase> {};

TEST_P(OwnHandlerDeathTest, DecidesWhetherTheExceptionIsReported) {
  const DispositionCase& c = GetParam();
  EXPECT_EXIT(
      {
        jd::test::unset_environment("FOR_IGNORE_EXCEPTIONS");
        jd::test::unset_environment("FOR__IS_DEBUGGER_PRESENT");
        // The defaults first, as in a process without a sanitizer's own handlers.
        for (int consulted : {SIGSEGV, SIGILL, SIGFPE}) signal(consulted, SIG_DFL);
        signal(c.signal_number, c.disposition);
        jd::platform::ExceptionContext exception;
        exception.code = c.code;
        std::exit(jd::on_program_exception(exception) == jd::platform::kContinueSearch ? 50 : 51);
      },
      ::testing::ExitedWithCode(c.exit_status), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, OwnHandlerDeathTest,
    ::testing::Values(
        DispositionCase{"access violation, SIGSEGV handled", 0xC0000005u, SIGSEGV,
                        programs_own_handler, 50, "^$"},
        DispositionCase{"illegal instruction, SIGILL handled", 0xC000001Du, SIGILL,
                        programs_own_handler, 50, "^$"},
        DispositionCase{"floating divide by zero, SIGFPE handled", 0xC000008Eu, SIGFPE,
                        programs_own_handler, 50, "^$"},
        DispositionCase{"integer divide by zero, SIGFPE handled", 0xC0000094u, SIGFPE,
                        programs_own_handler, severe_exit_status(164),
                        "^forrtl: severe \\(164\\): Program Exception - integer divide by zero"},
        DispositionCase{"access violation, SIGILL handled", 0xC0000005u, SIGILL,
                        programs_own_handler, severe_exit_status(157),
                        "^forrtl: severe \\(157\\): Program Exception - access violation"},
        DispositionCase{"access violation, SIGSEGV ignored", 0xC0000005u, SIGSEGV, SIG_IGN,
                        severe_exit_status(157),
                        "^forrtl: severe \\(157\\): Program Exception - access violation"}));

}  // namespace
