#include "platform/posix/signals/default_action.h"

#include <pthread.h>
#include <signal.h>

#include <cstdint>

#include "platform/process/process_ending.h"
#include "platform/terminal/terminal_modes.h"

namespace jd::platform {

bool has_disposition(int signal_number, void (*disposition)(int)) {
  struct sigaction action {};
  return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == disposition;
}

void unblock_signal(int signal_number) {
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
}

void take_default_action(int signal_number, DefaultActionTaken when) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  if (when == DefaultActionTaken::Now) unblock_signal(signal_number);
  ::raise(signal_number);
}

void begin_ending_by_signal(int signal_number) {
  claim_process_ending(128 + static_cast<std::uint32_t>(signal_number));
  put_back_terminal_modes_for_ending();
}

}  // namespace jd::platform
