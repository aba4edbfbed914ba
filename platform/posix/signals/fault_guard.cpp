#include "platform/signals/fault_guard.h"

#include <setjmp.h>
#include <signal.h>

namespace jd::platform {
namespace {

thread_local sigjmp_buf* t_guard = nullptr;
struct sigaction g_previous_segv;
struct sigaction g_previous_bus;

void on_fault(int signal_number) {
  if (t_guard != nullptr) siglongjmp(*t_guard, 1);
  // A fault of another thread: give it back to the disposition that was in force; the
  // faulting instruction runs again under it.
  sigaction(signal_number, signal_number == SIGSEGV ? &g_previous_segv : &g_previous_bus, nullptr);
}

}  // namespace

bool run_guarded_against_faults(void (*work)(void*), void* data) {
  struct sigaction guard = {};
  guard.sa_handler = on_fault;
  guard.sa_flags = SA_ONSTACK;
  sigemptyset(&guard.sa_mask);
  sigaction(SIGSEGV, &guard, &g_previous_segv);
  sigaction(SIGBUS, &guard, &g_previous_bus);
  // The work may run inside the handler of such a fault, where these signals are blocked.
  sigset_t faults, previous_mask;
  sigemptyset(&faults);
  sigaddset(&faults, SIGSEGV);
  sigaddset(&faults, SIGBUS);
  pthread_sigmask(SIG_UNBLOCK, &faults, &previous_mask);

  sigjmp_buf jump;
  volatile bool finished = false;
  if (sigsetjmp(jump, 1) == 0) {
    t_guard = &jump;
    work(data);
    finished = true;
  }
  t_guard = nullptr;
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  sigaction(SIGSEGV, &g_previous_segv, nullptr);
  sigaction(SIGBUS, &g_previous_bus, nullptr);
  return finished;
}

}  // namespace jd::platform
