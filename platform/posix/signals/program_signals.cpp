#include "platform/signals/program_signals.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdint>

#include "platform/posix/process/stack_bounds.h"
#include "platform/posix/signals/alignment_check.h"
#include "platform/posix/signals/default_action.h"
#include "platform/posix/signals/fault_signals.h"
#include "platform/posix/signals/run_time_exception.h"
#include "platform/process/process_ending.h"
#include "platform/process/stack_walk.h"
#include "platform/process/test_hooks.h"
#include "platform/processor/machine_context.h"
#include "platform/signals/exception_codes.h"

namespace jd::platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr int kFaultSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

// The reports run on this stack after a fault: the traceback and the report buffer need room.
constexpr std::size_t kAlternateStackSize = std::size_t{256} * 1024;

struct GuardedRegion {
  bool active = false;
  pthread_t thread{};
  ExceptionFilter filter = nullptr;
  sigjmp_buf exit_point;
  const void* stack_mark = nullptr;  // an address in the stack of the region's thread
  struct sigaction previous[kFaultSignalCount];
  volatile sig_atomic_t interrupted = 0;  // a fault's handler left the interrupted code for good
};
GuardedRegion g_region;

bool on_region_thread() {
  return g_region.active && pthread_equal(pthread_self(), g_region.thread) != 0;
}

// A fault there is the stack failing to grow: at most the kernel's gap below the lowest
// address the stack may reach (its size limit), or inside that reach (another mapping in
// the way). The bounds are asked only when a fault happens, not at every start.
bool in_stack_guard_area(const void* address) {
  const StackBounds bounds = stack_bounds_around(g_region.stack_mark);
  auto at = reinterpret_cast<std::uintptr_t>(address);
  return bounds.high != 0 && at >= bounds.low && at < bounds.high;
}

std::uint32_t exception_code_of(int signal_number, const siginfo_t& info) {
  using namespace exception_code;
  switch (signal_number) {
    case SIGSEGV: return in_stack_guard_area(info.si_addr) ? kStackOverflow : kAccessViolation;
    case SIGBUS: return info.si_code == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
      return info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG ? kPrivilegedInstruction
                                                                      : kIllegalInstruction;
    case SIGFPE:
      switch (info.si_code) {
        case FPE_INTDIV: return kIntegerDivideByZero;
        case FPE_INTOVF: return kIntegerOverflow;
        case FPE_FLTDIV: return kFloatDivideByZero;
        case FPE_FLTOVF: return kFloatOverflow;
        case FPE_FLTUND: return kFloatUnderflow;
        case FPE_FLTRES: return kFloatInexactResult;
        case FPE_FLTINV: return kFloatInvalidOperation;
        case FPE_FLTSUB: return kArrayBoundsExceeded;
        default: return kFloatInvalidOperation;
      }
    case SIGTRAP: return info.si_code == TRAP_TRACE ? kSingleStep : kBreakpoint;
    default: return 0;
  }
}

// The system's handling of an exception that nobody takes: the signal's default action.
// The signal stays blocked until the handler returns, and is then delivered again.
void pass_to_default_action(int signal_number) {
  begin_ending_by_signal(signal_number);
  write_coverage_counts();
  take_default_action(signal_number, DefaultActionTaken::WhenHandlerReturns);
}

// kill() or sigqueue() from some process, rather than a fault of the thread's own code.
bool sent_by_a_process(const siginfo_t& info) {
  return info.si_code == SI_USER || info.si_code == SI_QUEUE;
}

void handle_fault(int signal_number, siginfo_t* info, void* ucontext) {
  if (!on_region_thread()) {
    pass_to_default_action(signal_number);
    return;
  }
  // This thread is already ending the process: that ending decides, a sent signal adds none.
  if (sent_by_a_process(*info) && ending_process_here()) return;
  g_region.interrupted = 1;
  ExceptionContext exception =
      exception_context_at(exception_code_of(signal_number, *info), ucontext, info->si_addr);
  int result = g_region.filter(exception);
  if (result == kExecuteHandler) siglongjmp(g_region.exit_point, 1);
  if (result == kContinueSearch) {
    pass_to_default_action(signal_number);
    return;
  }
  g_region.interrupted = 0;  // the interrupted code goes on
}

// An alignment check that trapped stays armed in the flags; the reports must not trip it.
// Nothing may touch memory before it is off: not even the bookkeeping that a sanitizer adds
// to a function's frame.
__attribute__((no_sanitize("address"))) void on_fault_signal(int signal_number, siginfo_t* info,
                                                             void* ucontext) {
  disarm_alignment_check();
  handle_fault(signal_number, info, ucontext);
}

void provide_alternate_stack() {
  static void* stack = nullptr;
  if (stack == nullptr) {
    stack = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                 -1, 0);
    if (stack == MAP_FAILED) {
      stack = nullptr;
      return;
    }
  }
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = kAlternateStackSize;
  sigaltstack(&alternate, nullptr);
}

void install_handlers() {
  struct sigaction action {};
  action.sa_sigaction = on_fault_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kFaultSignalCount; ++i)
    sigaction(kFaultSignals[i], &action, &g_region.previous[i]);
}

void restore_handlers() {
  for (int i = 0; i < kFaultSignalCount; ++i)
    sigaction(kFaultSignals[i], &g_region.previous[i], nullptr);
}

}  // namespace

bool run_guarded(void (*body)(), ExceptionFilter filter) {
  const char mark = 0;
  g_region.thread = pthread_self();
  g_region.filter = filter;
  g_region.stack_mark = &mark;
  provide_alternate_stack();
  prepare_stack_walk();
  install_handlers();
  g_region.active = true;
  bool returned = true;
  if (sigsetjmp(g_region.exit_point, 1) == 0) {
    body();
  } else {
    returned = false;
  }
  g_region.active = false;
  g_region.stack_mark = nullptr;
  restore_handlers();
  return returned;
}

int offer_run_time_exception(const ExceptionContext& exception) {
  if (!on_region_thread()) return kContinueSearch;
  int result = g_region.filter(exception);
  if (result == kExecuteHandler) siglongjmp(g_region.exit_point, 1);
  return result;
}

bool is_program_exception_handler(const void* handler) {
  return handler == reinterpret_cast<const void*>(&on_fault_signal);
}

bool interrupted_by_fault() { return g_region.interrupted != 0; }

void add_fault_signals(sigset_t& set) {
  for (int signal_number : kFaultSignals) sigaddset(&set, signal_number);
}

}  // namespace jd::platform
