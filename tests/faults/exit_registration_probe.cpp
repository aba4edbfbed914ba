// Preloaded into the program by a test: a fault signal comes while an exit function is being
// registered (the first use of a function-local static with a destructor), once the
// run-time's handlers are in place. The system's registration holds a lock that is not
// taken twice: a second registration on the same thread, from the fault's ending, would wait
// for ever. The probe makes that wait a failure the test can see: it says so on standard
// error and ends the process with status 99.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

namespace {

using Registration = int (*)(void (*)(void*), void*, void*);

int g_registering = 0;  // one thread registers here; the fault comes on it

bool run_time_takes_faults() {
  struct sigaction current {};
  return sigaction(SIGSEGV, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0;
}

}  // namespace

extern "C" int __cxa_atexit(void (*function)(void*), void* argument,  // NOLINT
                            void* module) {
  if (g_registering != 0) {
    static const char kSecond[] =
        "exit_registration_probe: an exit function registered while "
        "the registration the fault interrupted holds its lock\n";
    (void)!write(STDERR_FILENO, kSecond, sizeof kSecond - 1);
    _exit(99);
  }
  g_registering = 1;
  if (run_time_takes_faults()) raise(SIGSEGV);
  auto next = reinterpret_cast<Registration>(dlsym(RTLD_NEXT, "__cxa_atexit"));
  const int result = next(function, argument, module);
  g_registering = 0;
  return result;
}
