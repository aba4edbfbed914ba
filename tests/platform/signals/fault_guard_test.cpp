// The fault guard: work that touches memory it cannot read is abandoned at the fault, also
// inside the guarded region's filter, where the traceback's walk runs.
#include "platform/signals/fault_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/signals/program_signals.h"
#include "support/test_handles.h"

namespace jd::platform {
namespace {

// The processor's own load and store, which no compiler reasons about and no sanitizer
// checks: the fault comes at the access itself.
std::uint32_t load_at(std::uintptr_t address) {
  std::uint32_t value = 0;
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("movl (%1), %0" : "=r"(value) : "r"(address) : "memory");
#elif defined(__aarch64__)
  asm volatile("ldr %w0, [%1]" : "=r"(value) : "r"(address) : "memory");
#else
  value = *reinterpret_cast<volatile const std::uint32_t*>(address);
#endif
  return value;
}

void store_at(std::uintptr_t address) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("movl $1, (%0)" : : "r"(address) : "memory");
#elif defined(__aarch64__)
  asm volatile("str wzr, [%0]" : : "r"(address) : "memory");
#else
  *reinterpret_cast<volatile std::uint32_t*>(address) = 1;
#endif
}

struct Work {
  std::uintptr_t address;
  bool reached_the_end = false;
  std::uint32_t value = 0;
};

void read_at(void* data) {
  auto& work = *static_cast<Work*>(data);
  work.value = load_at(work.address);
  work.reached_the_end = true;
}

// A page that cannot be read.
std::uintptr_t unreadable_page() {
  static const char* page = test::unreadable_page();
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
      {"unreadable page", unreadable_page(), false},
      {"kernel half", ~std::uintptr_t{0} - 4095, false},
      {"readable", reinterpret_cast<std::uintptr_t>(&g_readable), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Work work{c.address};
    EXPECT_EQ(run_guarded_against_faults(read_at, &work), c.finishes);
    EXPECT_EQ(work.reached_the_end, c.finishes);
    if (c.finishes) {
      EXPECT_EQ(work.value, g_readable);
    }
  }
}

// A guard inside a guard: the inner fault returns to the inner guard, and the outer work
// goes on. In a process of its own: the guards leave the dispositions they found to the
// process that follows.
void guarded_bad_read_then_finish(void* data) {
  Work inner{0};
  auto& outer = *static_cast<Work*>(data);
  outer.reached_the_end = !run_guarded_against_faults(read_at, &inner);
}

TEST(FaultGuardDeathTest, AnInnerGuardTakesItsOwnFault) {
  EXPECT_EXIT(
      {
        Work outer{0};
        const bool finished = run_guarded_against_faults(guarded_bad_read_then_finish, &outer);
        std::_Exit(finished && outer.reached_the_end ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The traceback's walk runs inside the guarded region's filter: its fault returns to the
// guard and is no second exception of the region.
int g_filter_calls = 0;
bool g_guard_returned_false = false;

int walk_a_broken_stack(const ExceptionContext&) {
  ++g_filter_calls;
  Work work{unreadable_page()};
  g_guard_returned_false = !run_guarded_against_faults(read_at, &work);
  return kExecuteHandler;
}

TEST(FaultGuard, AFaultInsideTheRegionsFilterReturnsToTheGuard) {
  g_filter_calls = 0;
  g_guard_returned_false = false;
  EXPECT_FALSE(run_guarded([] { store_at(0); }, walk_a_broken_stack));
  EXPECT_EQ(g_filter_calls, 1);
  EXPECT_TRUE(g_guard_returned_false);
}

// Inside the guarded body too, the guard takes its work's fault before the region does.
TEST(FaultGuard, AGuardedFaultInTheRegionsBodyIsNoExceptionOfTheRegion) {
  g_filter_calls = 0;
  g_guard_returned_false = false;
  EXPECT_TRUE(run_guarded(
      [] {
        Work work{unreadable_page()};
        g_guard_returned_false = !run_guarded_against_faults(read_at, &work);
      },
      walk_a_broken_stack));
  EXPECT_EQ(g_filter_calls, 0);
  EXPECT_TRUE(g_guard_returned_false);
}

}  // namespace
}  // namespace jd::platform
