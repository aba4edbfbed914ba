#include "platform/signals/program_signals.h"

#include <windows.h>

#include <atomic>

#include "platform/process/stack_walk.h"
#include "platform/process/test_hooks.h"
#include "platform/processor/machine_context.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/windows/signals/region_exceptions.h"

namespace jd::platform {
namespace {

// The stack that the system keeps for the guarded region's thread after a stack overflow,
// for the exception's dispatch and the handler's switch to the report's stack.
constexpr ULONG kStackGuarantee = 64 * 1024;

// The report of a stack overflow runs on a stack of its own, as large as the POSIX build's
// alternate signal stack: the traceback and the report buffer need room, and wine keeps
// only a few KiB of the thread's stack however much is guaranteed (it commits the main
// thread's whole stack up front, so the guard page is met only at its very end).
constexpr SIZE_T kReportStackSize = 256 * 1024;

struct GuardedRegion {
  std::atomic<DWORD> thread{0};  // the region's thread while it runs; 0 otherwise
  ExceptionFilter filter = nullptr;
  void* exit_point[5] = {};              // __builtin_setjmp's buffer
  int filters_running = 0;               // filter calls on the region's thread not yet returned
  bool raising = false;                  // the run-time is raising an exception of its own
  std::atomic<bool> interrupted{false};  // a fault left the interrupted code for good
};
GuardedRegion g_region;

// The fiber that filters a stack overflow, and the region's thread as a fiber to come back to.
// A thread that is a fiber already (of somebody else's) reports in its own stack.
struct ReportFiber {
  void* thread = nullptr;  // the region's thread, converted to a fiber
  void* fiber = nullptr;
  bool running = false;  // the filter runs on the report's fiber
  const ExceptionContext* exception = nullptr;
  int result = kContinueSearch;
};
ReportFiber g_report;

void CALLBACK filter_on_report_fiber(void*) {
  for (;;) {
    g_report.running = true;
    g_report.result = g_region.filter(*g_report.exception);
    g_report.running = false;
    ::SwitchToFiber(g_report.thread);
  }
}

void provide_report_fiber() {
  g_report.thread = ::ConvertThreadToFiber(nullptr);
  if (g_report.thread != nullptr)
    g_report.fiber = ::CreateFiberEx(0, kReportStackSize, FIBER_FLAG_FLOAT_SWITCH,
                                     filter_on_report_fiber, nullptr);
}

void release_report_fiber() {
  if (g_report.fiber != nullptr) ::DeleteFiber(g_report.fiber);
  if (g_report.thread != nullptr) ::ConvertFiberToThread();
  g_report = {};
}

// The filter's answer: for a stack overflow from the report's fiber, unless the filter runs
// there already (an exception that it raises itself while it reports one).
int answer_of(const ExceptionContext& exception) {
  if (exception.code == EXCEPTION_STACK_OVERFLOW && g_report.fiber != nullptr &&
      !g_report.running) {
    g_report.exception = &exception;
    ::SwitchToFiber(g_report.fiber);
    return g_report.result;
  }
  return g_region.filter(exception);
}

bool on_region_thread() {
  const DWORD thread = g_region.thread.load();
  return thread != 0 && thread == ::GetCurrentThreadId();
}

// Exceptions that are no faults of the program and that somebody else takes: those of the
// C++ run-time, whose throw, unwinding and forced unwinding are structured exceptions
// caught by the frames of the program's own catch clauses, and the system's notices to a
// debugger (a line of debug output, a thread's name), which the system itself catches.
bool left_to_others(DWORD code) {
  switch (code) {
    case 0x20474343:  // the C++ run-time's throw
    case 0x21474343:  // its unwinding to the catch clause
    case 0x22474343:  // its forced unwinding
    case 0x40010006:  // debug output
    case 0x4001000A:  // debug output in UTF-16
    case 0x406D1388:  // a thread's name for the debugger
      return true;
    default: return false;
  }
}

// The data address of an access violation or an in-page error; the exception's own address
// for any other.
const void* fault_address_of(const EXCEPTION_RECORD& record) {
  const bool with_data_address = record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
                                 record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR;
  if (with_data_address && record.NumberParameters >= 2)
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the system gives the address as an integer
    return reinterpret_cast<const void*>(record.ExceptionInformation[1]);
  return record.ExceptionAddress;
}

// From the report's fiber (an exception that the filter raised while it reported a stack
// overflow, and that it takes), the thread's own fiber leaves: the report's fiber is left
// where it stands, and deleted with the region.
[[noreturn]] void leave_region() {
  if (g_report.running) {
    g_report.running = false;
    g_report.result = kExecuteHandler;
    ::SwitchToFiber(g_report.thread);
  }
  __builtin_longjmp(g_region.exit_point, 1);
}

// The vectored handler sees every exception of the process first, before any frame's
// handler. Only those of the region's thread are offered to the filter.
LONG CALLBACK on_exception(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  if (!on_region_thread() || left_to_others(record.ExceptionCode) || fault_guard_takes(record))
    return EXCEPTION_CONTINUE_SEARCH;
  const bool raised_by_run_time = g_region.raising;
  g_region.raising = false;  // until the filter raises one itself
  // A fault while the filter reports another is the system's: it ends the process by it.
  if (g_region.filters_running > 0 && !raised_by_run_time) return EXCEPTION_CONTINUE_SEARCH;
  if (!raised_by_run_time) g_region.interrupted.store(true);

  const ExceptionContext exception =
      exception_context_at(record.ExceptionCode, pointers->ContextRecord, fault_address_of(record));
  ++g_region.filters_running;
  const int result = answer_of(exception);
  --g_region.filters_running;
  if (result == kExecuteHandler) {
    resume_at_landing(*pointers->ContextRecord, leave_region);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (result == kContinueExecution && (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0) {
    if (!raised_by_run_time) g_region.interrupted.store(false);  // the interrupted code goes on
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  // The system's handling: the frames' handlers, the C library's signal handlers, and at last
  // the end of the process with the exception's code as its status (a crash dialog unless the
  // error mode forbids it). A non-continuable exception that the filter would continue ends so.
  put_back_terminal_modes_for_ending();
  write_coverage_counts();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

RaisingProgramException::RaisingProgramException() : on_region_thread_(on_region_thread()) {
  if (on_region_thread_) g_region.raising = true;
}

RaisingProgramException::~RaisingProgramException() {
  if (on_region_thread_) g_region.raising = false;
}

bool run_guarded(void (*body)(), ExceptionFilter filter) {
  ULONG guarantee = kStackGuarantee;
  ::SetThreadStackGuarantee(&guarantee);
  prepare_stack_walk();
  prepare_fault_guard();
  provide_report_fiber();
  g_region.filter = filter;
  g_region.filters_running = 0;
  void* handler = ::AddVectoredExceptionHandler(1, on_exception);
  g_region.thread.store(::GetCurrentThreadId());
  bool returned = true;
  if (__builtin_setjmp(g_region.exit_point) == 0) {
    body();
  } else {
    returned = false;
    g_region.filters_running = 0;
    g_region.raising = false;
  }
  g_region.thread.store(0);
  if (handler != nullptr) ::RemoveVectoredExceptionHandler(handler);
  release_report_fiber();
  return returned;
}

bool is_program_exception_handler(const void* handler) {
  return handler == reinterpret_cast<const void*>(&on_exception);
}

bool interrupted_by_fault() { return g_region.interrupted.load(); }

}  // namespace jd::platform
