#include "platform/signals/signal_disposition.h"

#include <signal.h>

#include "platform/signals/console_signals.h"
#include "platform/signals/program_signals.h"

namespace jd::platform {
namespace {

// The C library's number for control-BREAK, which its signal() takes on Windows.
#ifdef SIGBREAK
constexpr int kBreakSignal = SIGBREAK;
#else
constexpr int kBreakSignal = 21;
#endif

int signal_number_of(ConsultedSignal signal) {
  switch (signal) {
    case ConsultedSignal::Interrupt: return SIGINT;
    case ConsultedSignal::Break: return kBreakSignal;
    case ConsultedSignal::AccessViolation: return SIGSEGV;
    case ConsultedSignal::IllegalInstruction: return SIGILL;
    case ConsultedSignal::FloatingPoint: return SIGFPE;
  }
  return SIGSEGV;
}

}  // namespace

// The C library tells a disposition only by replacing it: the default goes in for a moment
// and the one found is put back at once.
bool program_has_own_handler(ConsultedSignal signal) {
  const int signal_number = signal_number_of(signal);
  void (*const found)(int) = ::signal(signal_number, SIG_DFL);
  if (found == SIG_ERR) return false;
  ::signal(signal_number, found);
  const auto* address = reinterpret_cast<const void*>(found);
  return found != SIG_DFL && found != SIG_IGN && !is_console_event_handler(address) &&
         !is_program_exception_handler(address);
}

}  // namespace jd::platform
