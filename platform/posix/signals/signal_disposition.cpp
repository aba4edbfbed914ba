/*
 * Tells whether a signal is handled by code other than the program's fault and console-event
 * handlers, by reading its current disposition without changing it.
 */
#include "platform/signals/signal_disposition.h"

#include <signal.h>

#include "platform/signals/console_signals.h"
#include "platform/signals/program_signals.h"

namespace jd::platform {
namespace {

int signal_number_of(ConsultedSignal signal) {
  switch (signal) {
    case ConsultedSignal::Interrupt: return SIGINT;
    case ConsultedSignal::Break: return SIGQUIT;
    case ConsultedSignal::AccessViolation: return SIGSEGV;
    case ConsultedSignal::IllegalInstruction: return SIGILL;
    case ConsultedSignal::FloatingPoint: return SIGFPE;
  }
  return SIGSEGV;
}

}  // namespace

bool program_has_own_handler(ConsultedSignal signal) {
  struct sigaction action {};
  if (sigaction(signal_number_of(signal), nullptr, &action) != 0) return false;
  // This flag says which member of the handler union holds the address: the fault handler is
  // installed with it, the console-event handler without it.
  if ((action.sa_flags & SA_SIGINFO) != 0)
    return !is_program_exception_handler(reinterpret_cast<const void*>(action.sa_sigaction));
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN &&
         !is_console_event_handler(reinterpret_cast<const void*>(action.sa_handler));
}

}  // namespace jd::platform
