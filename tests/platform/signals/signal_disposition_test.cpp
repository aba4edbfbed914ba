// The C library's dispositions decide whether the program handles a signal itself: only a
// handler of its own counts, and asking leaves the disposition as it was.
#include "platform/signals/signal_disposition.h"

#include <gtest/gtest.h>

#include <csignal>

namespace jd::platform {
namespace {

void own_handler(int) {}

struct Consulted {
  const char* name;
  ConsultedSignal signal;
  int number;
};

const Consulted kSignals[] = {
    {"SIGINT", ConsultedSignal::Interrupt, SIGINT},
#if defined(SIGBREAK)  // the break key: control-BREAK on Windows, the quit key on POSIX
    {"SIGBREAK", ConsultedSignal::Break, SIGBREAK},
#else
    {"SIGQUIT", ConsultedSignal::Break, SIGQUIT},
#endif
    {"SIGSEGV", ConsultedSignal::AccessViolation, SIGSEGV},
    {"SIGILL", ConsultedSignal::IllegalInstruction, SIGILL},
    {"SIGFPE", ConsultedSignal::FloatingPoint, SIGFPE},
};

TEST(SignalDisposition, OnlyAHandlerOfTheProgramsOwnCountsAndItStaysInPlace) {
  struct Disposition {
    const char* name;
    void (*handler)(int);
    bool own;
  };
  const Disposition dispositions[] = {
      {"own", own_handler, true}, {"default", SIG_DFL, false}, {"ignored", SIG_IGN, false}};
  for (const Consulted& consulted : kSignals) {
    for (const Disposition& disposition : dispositions) {
      SCOPED_TRACE(::testing::Message() << consulted.name << ", " << disposition.name);
      ASSERT_NE(std::signal(consulted.number, disposition.handler), SIG_ERR);
      EXPECT_EQ(program_has_own_handler(consulted.signal), disposition.own);
      EXPECT_EQ(std::signal(consulted.number, SIG_DFL), disposition.handler);
    }
  }
}

}  // namespace
}  // namespace jd::platform
