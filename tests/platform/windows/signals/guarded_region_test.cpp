// The guarded region on Windows: the structured exceptions of the region's thread reach the
// filter with their code and context, the filter's answer decides what follows, and what is
// not the program's fault (a C++ exception, another thread's exception) never reaches it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/signals/program_signals.h"
#include "platform/signals/raise_exception.h"

namespace jd::platform {
namespace {

// What the filter saw, copied while the exception's context is still there.
struct Seen {
  int calls = 0;
  std::uint32_t code = 0;
  const void* fault_address = nullptr;
  const void* instruction = nullptr;
  bool with_machine_context = false;
};
Seen g_seen;
int g_answer = kExecuteHandler;
bool g_body_went_on = false;

int note_and_answer(const ExceptionContext& exception) {
  ++g_seen.calls;
  g_seen.code = exception.code;
  g_seen.fault_address = exception.fault_address;
  g_seen.instruction = exception.instruction_address;
  g_seen.with_machine_context = exception.machine_context != nullptr;
  return g_answer;
}

bool run_with_answer(void (*body)(), int answer) {
  g_seen = {};
  g_answer = answer;
  g_body_went_on = false;
  return run_guarded(body, note_and_answer);
}

// The faults come from instructions of their own, not from C++ that the compiler may take
// as undefined.
void write_to(std::uintptr_t address) { asm volatile("movl $1, (%0)" : : "r"(address) : "memory"); }

// A page that the process had and gave back: reading it is an access violation at its address.
std::uintptr_t released_page() {
  static std::uintptr_t page = [] {
    void* p = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    VirtualFree(p, 0, MEM_RELEASE);
    return reinterpret_cast<std::uintptr_t>(p);
  }();
  return page;
}

constexpr std::uint32_t kOwnCode = 0xE0001234u;

void null_write() {
  write_to(0);
  g_body_went_on = true;
}
void released_page_read() {
  asm volatile("movl (%0), %%eax" : : "r"(released_page()) : "eax", "memory");
  g_body_went_on = true;
}
void integer_division_by_zero() {
  asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx"
               :
               :
               : "eax", "ecx", "edx");
  g_body_went_on = true;
}
void illegal_instruction() {
  asm volatile("ud2");
  g_body_went_on = true;
}
void breakpoint() {
  debugger_break();
  g_body_went_on = true;
}
void raise_own_code() {
  RaiseException(kOwnCode, 0, 0, nullptr);
  g_body_went_on = true;
}
void raise_noncontinuable_program_exception() {
  raise_program_exception(kOwnCode, true);
  g_body_went_on = true;
}
void raise_continuable_program_exception() {
  raise_program_exception(kOwnCode, false);
  g_body_went_on = true;
}

struct Fault {
  const char* name;
  void (*body)();
  std::uint32_t code;
};

const Fault kFaults[] = {
    {"null write", null_write, 0xC0000005u},
    {"read of a released page", released_page_read, 0xC0000005u},
    {"integer division by zero", integer_division_by_zero, 0xC0000094u},
    {"illegal instruction", illegal_instruction, 0xC000001Du},
    {"debugger break", breakpoint, 0x80000003u},
    {"raised with a code of our own", raise_own_code, kOwnCode},
    {"non-continuable program exception", raise_noncontinuable_program_exception, kOwnCode},
    {"continuable program exception", raise_continuable_program_exception, kOwnCode},
};

TEST(GuardedRegion, EachExceptionReachesTheFilterWithItsCodeAndOneLeavesTheRegion) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    EXPECT_FALSE(run_with_answer(fault.body, kExecuteHandler));
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.code, fault.code);
    EXPECT_NE(g_seen.instruction, nullptr);
    EXPECT_TRUE(g_seen.with_machine_context);
    EXPECT_FALSE(g_body_went_on);
  }
}

TEST(GuardedRegion, AnAccessViolationCarriesTheAddressItTouched) {
  run_with_answer(null_write, kExecuteHandler);
  EXPECT_EQ(g_seen.fault_address, nullptr);
  run_with_answer(released_page_read, kExecuteHandler);
  EXPECT_EQ(g_seen.fault_address, reinterpret_cast<const void*>(released_page()));
}

TEST(GuardedRegion, MinusOneGoesOnAfterAContinuableRaisedException) {
  for (void (*body)() : {raise_own_code, raise_continuable_program_exception}) {
    EXPECT_TRUE(run_with_answer(body, kContinueExecution));
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(g_body_went_on);
  }
}

TEST(GuardedRegion, ABodyThatReturnsCallsNoFilter) {
  EXPECT_TRUE(run_with_answer([] { g_body_went_on = true; }, kExecuteHandler));
  EXPECT_EQ(g_seen.calls, 0);
  EXPECT_TRUE(g_body_went_on);
}

[[gnu::noinline]] void throw_through_frames(int depth) {
  if (depth == 0) throw std::runtime_error("thrown");
  throw_through_frames(depth - 1);
  asm volatile("");  // keeps the call from becoming a jump
}

TEST(GuardedRegion, ACppExceptionCaughtInsideTheBodyNeverReachesTheFilter) {
  EXPECT_TRUE(run_with_answer(
      [] {
        try {
          throw_through_frames(5);
        } catch (const std::runtime_error& caught) {
          g_body_went_on = std::strcmp(caught.what(), "thrown") == 0;
        }
      },
      kExecuteHandler));
  EXPECT_EQ(g_seen.calls, 0);
  EXPECT_TRUE(g_body_went_on);
}

// The other thread's exception goes on to the handlers behind the region's: this one, last
// in the list, lets the thread go on.
constexpr std::uint32_t kOtherThreadsCode = 0xE0005678u;
bool g_other_thread_went_on = false;
LONG CALLBACK continue_other_threads_code(EXCEPTION_POINTERS* pointers) {
  return pointers->ExceptionRecord->ExceptionCode == kOtherThreadsCode
             ? EXCEPTION_CONTINUE_EXECUTION
             : EXCEPTION_CONTINUE_SEARCH;
}

TEST(GuardedRegion, AnExceptionOnAnotherThreadIsLeftToTheSystem) {
  void* last = AddVectoredExceptionHandler(0, continue_other_threads_code);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(run_with_answer(
      [] {
        std::thread([] {
          RaiseException(kOtherThreadsCode, 0, 0, nullptr);
          g_other_thread_went_on = true;
        }).join();
      },
      kExecuteHandler));
  RemoveVectoredExceptionHandler(last);
  EXPECT_EQ(g_seen.calls, 0);
  EXPECT_TRUE(g_other_thread_went_on);
}

// Deep enough that a stack of a few megabytes runs out: the depth never comes.
volatile int g_deepest = -1;
[[gnu::noinline]] int recurse_for_ever(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == g_deepest) return 0;
  return recurse_for_ever(depth + 1) + frame[0];
}

// Takes `kib` KiB of stack, a KiB a frame; 'x' when every frame held what it wrote.
[[gnu::noinline]] char use_stack(int kib) {
  volatile char block[1024];
  block[0] = 'x';
  block[sizeof block - 1] = 'y';
  const char deeper = kib > 1 ? use_stack(kib - 1) : 'x';
  return block[sizeof block - 1] == 'y' ? deeper : '?';
}

int report_in_kept_stack(const ExceptionContext& exception) {
  note_and_answer(exception);
  // As much stack as a report with its traceback takes.
  return use_stack(24) == 'x' ? kExecuteHandler : kContinueSearch;
}

// Each overflow in a process of its own: the stack of the first has no guard page left.
TEST(GuardedRegionDeathTest, AStackOverflowIsReportedInTheStackKeptForIt) {
  EXPECT_EXIT(
      {
        g_seen = {};
        const bool returned = run_guarded([] { recurse_for_ever(0); }, report_in_kept_stack);
        std::fprintf(stderr, "%d %d %X", returned, g_seen.calls, g_seen.code);
        ExitProcess(0);
      },
      ::testing::ExitedWithCode(0), "^0 1 C00000FD$");
}

// The report of a stack overflow raises an exception of the run-time's, which the filter
// takes: the region is left all the same, and the thread can run a region again.
int raise_while_reporting_an_overflow(const ExceptionContext& exception) {
  note_and_answer(exception);
  if (exception.code == 0xC00000FDu) {
    raise_program_exception(kOwnCode, false);
    return kContinueSearch;  // not reached: the raised exception leaves the region
  }
  return kExecuteHandler;
}

TEST(GuardedRegionDeathTest, AnExceptionTakenWhileAStackOverflowIsReportedLeavesTheRegion) {
  EXPECT_EXIT(
      {
        g_seen = {};
        const bool returned =
            run_guarded([] { recurse_for_ever(0); }, raise_while_reporting_an_overflow);
        const Seen overflow = g_seen;
        run_with_answer(null_write, kExecuteHandler);
        std::fprintf(stderr, "%d %d %X, then %X", returned, overflow.calls, overflow.code,
                     g_seen.code);
        ExitProcess(0);
      },
      ::testing::ExitedWithCode(0), "^0 2 E0001234, then C0000005$");
}

// The whole process: what the filter leaves to the system ends the process with the
// exception's code as its full status, without a crash dialog under this error mode.
::testing::ExitedWithCode exited_with(std::uint32_t status) {
  return ::testing::ExitedWithCode(static_cast<int>(status));
}

TEST(GuardedRegionDeathTest, AnExceptionTheFilterDeclinesEndsTheProcessWithItsCode) {
  for (const Fault& fault : kFaults) {
    if (fault.code == 0x80000003u) continue;  // a breakpoint starts the debugger, if any
    EXPECT_EXIT(
        {
          SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
          run_with_answer(fault.body, kContinueSearch);
          ExitProcess(1);
        },
        exited_with(fault.code), "")
        << fault.name;
  }
}

TEST(GuardedRegionDeathTest, ANonContinuableExceptionThatTheFilterContinuesEndsTheProcess) {
  EXPECT_EXIT(
      {
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        run_with_answer(raise_noncontinuable_program_exception, kContinueExecution);
        ExitProcess(1);
      },
      exited_with(kOwnCode), "");
}

// A fault leaves the interrupted code for good; an exception that the run-time raises
// itself interrupts nothing.
TEST(GuardedRegionDeathTest, OnlyAFaultCountsAsInterruptingTheRegion) {
  EXPECT_EXIT(
      {
        run_with_answer(raise_noncontinuable_program_exception, kExecuteHandler);
        const bool after_raise = interrupted_by_fault();
        run_with_answer(null_write, kExecuteHandler);
        ExitProcess(after_raise ? 10 : interrupted_by_fault() ? 20 : 30);
      },
      ::testing::ExitedWithCode(20), "");
}

}  // namespace
}  // namespace jd::platform
