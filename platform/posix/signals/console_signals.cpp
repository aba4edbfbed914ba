#include "platform/signals/console_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstddef>

#include "platform/posix/signals/default_action.h"
#include "platform/posix/signals/fault_signals.h"
#include "platform/posix/signals/hang_up_event.h"
#include "platform/process/test_hooks.h"
#include "platform/signals/console_event_state.h"
#include "platform/signals/program_signals.h"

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
  write_coverage_counts();  // the signal's disposition may end the process
  ::raise(signal_number);
  unblock_signal(signal_number);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

// An event taken ends the process; one declined gets the signal's own disposition.
void hand_over(int signal_number, void (*decline)(int)) {
  int event = event_of(signal_number);
  if (event < 0) return;
  set_console_event_pending(true);
  if (g_handler(event)) return;
  set_console_event_pending(false);
  decline(signal_number);
}

void* wait_for_events(void*) {
  for (;;) {
    int signal_number = 0;
    if (sigwait(&g_awaited, &signal_number) == 0) hand_over(signal_number, pass_on);
  }
  return nullptr;
}

// Without the thread, the event's signal has the run-time's handler instead, on whichever
// thread it interrupts; a declined event then gets the default action.
void decline_in_handler(int signal_number) {
  write_coverage_counts();
  take_default_action(signal_number, DefaultActionTaken::WhenHandlerReturns);
}

void on_event_signal(int signal_number) { hand_over(signal_number, decline_in_handler); }

void handle_events_in_handlers() {
  struct sigaction action {};
  action.sa_handler = on_event_signal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kEventSignals)
    if (sigismember(&g_awaited, signal_number) == 1) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : kEventSignals)
    if (sigismember(&g_awaited, signal_number) == 1) sigaction(signal_number, &action, nullptr);
}

// The thread needs little: an event's report has no traceback. A stack of its own size lets
// it start where the stack limit (the default size of a thread's stack) is large and the
// address space small.
constexpr std::size_t kEventThreadStack = std::size_t{512} * 1024;

}  // namespace

bool register_console_event_handler(ConsoleEventHandler handler) {
  g_handler = handler;
  sigemptyset(&g_awaited);
  for (int signal_number : kEventSignals)
    if (!has_disposition(signal_number, SIG_IGN)) sigaddset(&g_awaited, signal_number);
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
  pthread_attr_setstacksize(&attributes, kEventThreadStack);
  pthread_t thread;
  bool started = pthread_create(&thread, &attributes, wait_for_events, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) {
    handle_events_in_handlers();
    pthread_sigmask(SIG_UNBLOCK, &g_awaited, nullptr);
  }
  return started;
}

bool is_console_event_handler(const void* handler) {
  return handler == reinterpret_cast<const void*>(&on_event_signal);
}

}  // namespace jd::platform
