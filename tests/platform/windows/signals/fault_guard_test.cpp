// The fault guard on Windows: work that touches memory it cannot read is abandoned at the
// fault, also inside the guarded region's filter, where the traceback's walk runs.
#include "platform/signals/fault_guard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "platform/signals/program_signals.h"

namespace jd::platform {
namespace {

struct Work {
  std::uintptr_t address;
  bool reached_the_end = false;
  std::uint32_t value = 0;
};

void read_at(void* data) {
  auto& work = *static_cast<Work*>(data);
  asm volatile("movl (%1), %0" : "=r"(work.value) : "r"(work.address) : "memory");
  work.reached_the_end = true;
}

// A page reserved and never committed: reading it faults.
std::uintptr_t reserved_page() {
  static void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
  return reinterpret_cast<std::uintptr_t>(page);
}

std::uint32_t g_readable = 7;

TEST(FaultGuard, ABadReadAbandonsTheWorkAndAGoodOneFinishes) {
  struct Case {
    const char* name;
    std::uintptr_t address;
    bool finishes;
  };
  const Case cases[] = {
      {"null", 0, false},
      {"reserved page", reserved_page(), false},
      {"kernel half", ~std::uintptr_t{0} - 4095, false},
      {"readable", reinterpret_cast<std::uintptr_t>(&g_readable), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Work work{c.address};
    EXPECT_EQ(run_guarded_against_faults(read_at, &work), c.finishes);
    EXPECT_EQ(work.reached_the_end, c.finishes);
  }
}

// A guard inside a guard: the inner fault returns to the inner guard, and the outer work
// goes on.
void guarded_bad_read_then_finish(void* data) {
  Work inner{0};
  auto& outer = *static_cast<Work*>(data);
  outer.reached_the_end = !run_guarded_against_faults(read_at, &inner);
}

TEST(FaultGuard, AnInnerGuardTakesItsOwnFault) {
  Work outer{0};
  EXPECT_TRUE(run_guarded_against_faults(guarded_bad_read_then_finish, &outer));
  EXPECT_TRUE(outer.reached_the_end);
}

// The traceback's walk runs inside the guarded region's filter: its fault returns to the
// guard and is no second exception of the region.
int g_filter_calls = 0;
bool g_guard_returned_false = false;

int walk_a_broken_stack(const ExceptionContext&) {
  ++g_filter_calls;
  Work work{reserved_page()};
  g_guard_returned_false = !run_guarded_against_faults(read_at, &work);
  return kExecuteHandler;
}

TEST(FaultGuard, AFaultInsideTheRegionsFilterReturnsToTheGuard) {
  g_filter_calls = 0;
  EXPECT_FALSE(run_guarded(
      [] {
        asm volatile("movl $1, (%0)" : : "r"(std::uintptr_t{0}) : "memory");
      },
      walk_a_broken_stack));
  EXPECT_EQ(g_filter_calls, 1);
  EXPECT_TRUE(g_guard_returned_false);
}

// Inside the guarded body too, the guard takes its work's fault before the region does.
TEST(FaultGuard, AGuardedFaultInTheRegionsBodyIsNoExceptionOfTheRegion) {
  g_filter_calls = 0;
  g_guard_returned_false = false;
  EXPECT_TRUE(run_guarded(
      [] {
        Work work{reserved_page()};
        g_guard_returned_false = !run_guarded_against_faults(read_at, &work);
      },
      walk_a_broken_stack));
  EXPECT_EQ(g_filter_calls, 0);
  EXPECT_TRUE(g_guard_returned_false);
}

}  // namespace
}  // namespace jd::platform
