#include "platform/signals/fault_guard.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/signals/region_exceptions.h"

namespace jd::platform {
namespace {

// The guards that run now, one a thread. The C++ run-time keeps a thread's own variables in
// memory it obtains at their first use, which a report inside an exception must not do: the
// threads find their guard in this table instead. Two threads at most report at once (the
// main thread and a console event's), but a few more cost nothing.
struct Guard {
  std::atomic<DWORD> thread{0};  // 0: free
  void** jump = nullptr;         // the innermost run's __builtin_setjmp buffer
};
Guard g_guards[8];

std::atomic<void*> g_handler{nullptr};

Guard* guard_of_this_thread() {
  const DWORD self = ::GetCurrentThreadId();
  for (Guard& guard : g_guards)
    if (guard.thread.load() == self) return &guard;
  return nullptr;
}

Guard* claim_guard() {
  const DWORD self = ::GetCurrentThreadId();
  for (Guard& guard : g_guards) {
    DWORD free = 0;
    if (guard.thread.compare_exchange_strong(free, self)) return &guard;
  }
  return nullptr;
}

bool is_guarded_fault(DWORD code) {
  return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_DATATYPE_MISALIGNMENT ||
         code == EXCEPTION_IN_PAGE_ERROR;
}

[[noreturn]] void abandon_work() { __builtin_longjmp(guard_of_this_thread()->jump, 1); }

LONG CALLBACK on_fault(EXCEPTION_POINTERS* pointers) {
  if (!fault_guard_takes(*pointers->ExceptionRecord)) return EXCEPTION_CONTINUE_SEARCH;
  resume_at_landing(*pointers->ContextRecord, abandon_work);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

// Registered once, for good. Wherever it stands in the list of vectored handlers, the
// guarded region leaves the guard's faults to it (fault_guard_takes).
void prepare_fault_guard() {
  if (g_handler.load() != nullptr) return;
  void* handler = ::AddVectoredExceptionHandler(1, on_fault);
  void* none = nullptr;
  if (!g_handler.compare_exchange_strong(none, handler) && handler != nullptr)
    ::RemoveVectoredExceptionHandler(handler);
}

bool fault_guard_takes(const EXCEPTION_RECORD& record) {
  if (!is_guarded_fault(record.ExceptionCode)) return false;
  const Guard* guard = guard_of_this_thread();
  return guard != nullptr && guard->jump != nullptr;
}

bool run_guarded_against_faults(void (*work)(void*), void* data) {
  prepare_fault_guard();
  // Volatile: what lives across the jump back is read from memory after it.
  Guard* const volatile found = guard_of_this_thread();
  const volatile bool claimed = found == nullptr;
  Guard* const volatile guard = claimed ? claim_guard() : found;
  if (guard == nullptr) {  // every entry taken: the work runs unguarded
    work(data);
    return true;
  }
  void** const volatile outer = guard->jump;  // a guard of this thread around this one
  void* jump[5];
  volatile bool finished = false;
  if (__builtin_setjmp(jump) == 0) {
    guard->jump = jump;
    work(data);
    finished = true;
  }
  guard->jump = outer;
  if (claimed) guard->thread.store(0);
  return finished;
}

}  // namespace jd::platform
