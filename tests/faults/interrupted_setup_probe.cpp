// Preloaded into the program by a test: once the run-time's handlers are in place, a fault
// signal comes inside the first one-time work that the C library runs for the program: the
// registration of an exit function (the first use of a function-local static with a
// destructor) and a pthread_once initialisation (the unwinder's, before its first walk). The
// system holds a lock through each, which the same thread cannot take a second time: a
// fault's ending that does the same work again would wait for ever. The probe makes that wait
// a failure the test can see: it says so on standard error and ends the process with 99.
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>

namespace {

int g_registering = 0;                     // one thread works here: the fault comes on it
pthread_once_t* g_initialising = nullptr;  // the once whose initialisation runs
void (*g_initialisation)() = nullptr;
bool g_fault_raised = false;

bool run_time_takes_faults() {
  struct sigaction current {};
  return sigaction(SIGSEGV, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0;
}

void raise_fault_once() {
  if (g_fault_raised || !run_time_takes_faults()) return;
  g_fault_raised = true;
  raise(SIGSEGV);
}

[[noreturn]] void would_wait_for_ever(const char* what) {
  static const char kPrefix[] = "interrupted_setup_probe: ";
  static const char kSuffix[] = " again, while the one the fault interrupted holds its lock\n";
  (void)!write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
  std::size_t length = 0;
  while (what[length] != '\0') ++length;
  (void)!write(STDERR_FILENO, what, length);
  (void)!write(STDERR_FILENO, kSuffix, sizeof kSuffix - 1);
  _exit(99);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void initialise_with_a_fault() {
  raise_fault_once();
  g_initialisation();
}

}  // namespace

extern "C" int __cxa_atexit(void (*function)(void*), void* argument,  // NOLINT
                            void* module) {
  if (g_registering != 0) would_wait_for_ever("an exit function registered");
  g_registering = 1;
  raise_fault_once();
  using Registration = int (*)(void (*)(void*), void*, void*);
  const int result = next<Registration>("__cxa_atexit")(function, argument, module);
  g_registering = 0;
  return result;
}

extern "C" int pthread_once(pthread_once_t* control, void (*initialisation)()) {
  if (control == g_initialising) would_wait_for_ever("a one-time initialisation begun");
  using Once = int (*)(pthread_once_t*, void (*)());
  if (g_initialising != nullptr) return next<Once>("pthread_once")(control, initialisation);
  g_initialising = control;
  g_initialisation = initialisation;
  const int result = next<Once>("pthread_once")(control, initialise_with_a_fault);
  g_initialising = nullptr;
  return result;
}
