#include "platform/posix/signals/terminating_signals.h"

#include <signal.h>

#include <atomic>
#include <cstdint>

#include "platform/posix/signals/default_action.h"
#include "platform/process/test_hooks.h"
#include "platform/terminal/terminal_modes.h"

namespace jd::platform {
namespace {

// Those of the C library's table that end the process; the real-time signals follow SIGSYS
// (the C library keeps the first two for itself and refuses them).
constexpr int kStandardSignals[] = {
    SIGABRT,   SIGUSR1, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int kFirstRealTimeSignal = SIGSYS + 1;
static_assert(NSIG - 1 <= 64, "a signal's bit in 64");

// Bit n-1 for signal n: the signals that were left to their default action when first asked.
std::atomic<std::uint64_t> g_taken{0};
std::atomic<bool> g_chosen{false};

void on_terminating_signal(int signal_number) {
  begin_ending_by_signal(signal_number);
  write_coverage_counts();
  take_default_action(signal_number, DefaultActionTaken::Now);
}

std::uint64_t bit_of(int signal_number) { return std::uint64_t{1} << (signal_number - 1); }

std::uint64_t choose() {
  std::uint64_t taken = 0;
  for (int signal_number : kStandardSignals)
    if (has_disposition(signal_number, SIG_DFL)) taken |= bit_of(signal_number);
  for (int signal_number = kFirstRealTimeSignal; signal_number < NSIG; ++signal_number)
    if (has_disposition(signal_number, SIG_DFL)) taken |= bit_of(signal_number);
  return taken;
}

void set_disposition(void (*disposition)(int)) {
  struct sigaction action {};
  action.sa_handler = disposition;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  const std::uint64_t taken = g_taken.load();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    if ((taken & bit_of(signal_number)) != 0) sigaction(signal_number, &action, nullptr);
}

}  // namespace

void handle_terminating_signals() {
  if (!g_chosen.exchange(true)) g_taken.store(choose());
  set_disposition(on_terminating_signal);
}

void default_terminating_signals() { set_disposition(SIG_DFL); }

}  // namespace jd::platform
