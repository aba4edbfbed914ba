#include "platform/console_signals.h"

#include <pthread.h>
#include <signal.h>

#include "platform/console_event_state.h"
#include "platform/program_signals.h"

namespace jd::platform {
namespace {

constexpr int kEventSignals[] = {SIGINT, SIGQUIT, SIGHUP};  // indexed by event number

ConsoleEventHandler g_handler = nullptr;
sigset_t g_awaited;

int event_of(int signal_number) {
  for (int event = 0; event < 3; ++event)
    if (kEventSignals[event] == signal_number) return event;
  return -1;
}

// A declined event gets what the signal's disposition says: it is delivered once on this
// thread, which otherwise keeps it blocked.
void pass_on(int signal_number) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  ::raise(signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

void* wait_for_events(void*) {
  for (;;) {
    int signal_number = 0;
    if (sigwait(&g_awaited, &signal_number) != 0) continue;
    int event = event_of(signal_number);
    if (event < 0) continue;
    set_console_event_pending(true);
    bool taken = g_handler(event);
    if (taken) continue;
    set_console_event_pending(false);
    pass_on(signal_number);
  }
  return nullptr;
}

bool ignored_now(int signal_number) {
  struct sigaction action {};
  return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

bool register_console_event_handler(ConsoleEventHandler handler) {
  g_handler = handler;
  sigemptyset(&g_awaited);
  for (int signal_number : kEventSignals)
    if (!ignored_now(signal_number)) sigaddset(&g_awaited, signal_number);
  set_hang_up_awaited(sigismember(&g_awaited, SIGHUP) == 1);
  pthread_sigmask(SIG_BLOCK, &g_awaited, nullptr);

  // The thread starts with the fault signals blocked too, so that one sent to the process
  // reaches the main thread, whose guarded region reports it and closes the units.
  sigset_t faults, before;
  sigemptyset(&faults);
  add_fault_signals(faults);
  pthread_sigmask(SIG_BLOCK, &faults, &before);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  bool started = pthread_create(&thread, &attributes, wait_for_events, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) {
    pthread_sigmask(SIG_UNBLOCK, &g_awaited, nullptr);
    set_hang_up_awaited(false);
  }
  return started;
}

}  // namespace jd::platform
