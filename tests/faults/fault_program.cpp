// A program for the tests only: runs, inside the program's own start-up, a main routine
// that faults or reports on request, so that the handling of program exceptions and
// console events can be watched from outside. Usage: fault_program <case> [code].
//
// Each faulting case first writes "routine <first> <last>\n" to standard output: the
// address range of the routine whose instruction faults, for checking the traceback.
#include <fenv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/files/file_io.h"
#include "platform/files/file_type.h"
#include "platform/process/process.h"
#include "platform/process/sanitizer_options.h"
#include "platform/process/test_hooks.h"
#include "platform/processor/floating_point.h"
#include "platform/signals/console_event_state.h"
#include "platform/signals/raise_exception.h"
#include "runtime/report_condition.h"
#include "runtime/start_up.h"

namespace {

std::uint32_t g_code = 0;

template <typename Routine>
void show_routine(Routine* routine, int length) {
  const void* first = reinterpret_cast<const void*>(routine);
  std::printf("routine %p %p\n", first, static_cast<const char*>(first) + length);
  std::fflush(stdout);
}

// This machine does not trap the case: the run ends normally, saying so.
[[noreturn]] void no_trap() {
  std::puts("no-trap");
  std::exit(0);
}

// The routines below fault on purpose; the sanitizers must not stop them first.
#define FAULTING __attribute__((noinline, no_sanitize("address", "undefined")))

FAULTING void write_through_null() {
  show_routine(&write_through_null, 64);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

volatile bool g_keep_recursing = true;
FAULTING int recurse(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (g_keep_recursing) frame[sizeof frame - 1] = static_cast<char>(recurse(depth + 1));
  return frame[0] + frame[sizeof frame - 1];
}
void overflow_stack() {
  show_routine(&recurse, 256);
  recurse(0);
}

FAULTING void divide_integer_by_zero() {
  show_routine(&divide_integer_by_zero, 128);
#if defined(__x86_64__) || defined(__i386__)
  int dividend = 7, divisor = 0;
  asm volatile("cltd\n\tidivl %[d]" : "+a"(dividend) : [d] "r"(divisor) : "edx", "cc");
  static_cast<void>(dividend);
#endif
  no_trap();
}

// On aarch64 __builtin_trap() is a breakpoint (brk); udf is the undefined instruction.
FAULTING void execute_illegal_instruction() {
  show_routine(&execute_illegal_instruction, 64);
#if defined(__aarch64__)
  asm volatile("udf #0");
#endif
  __builtin_trap();
}

FAULTING void hit_breakpoint() {
  show_routine(&hit_breakpoint, 64);
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("int3");
#elif defined(__aarch64__)
  asm volatile("brk #0");
#else
  no_trap();
#endif
}

FAULTING void step_once() {
  show_routine(&step_once, 64);
#if defined(__x86_64__)
  asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq\n\tnop" ::: "memory", "cc");
#else
  no_trap();
#endif
}

// With the alignment-check flag set, a misaligned load traps where the kernel allows it. On
// aarch64 an ordinary load is never checked, but an exclusive one must be aligned.
FAULTING void load_misaligned() {
  show_routine(&load_misaligned, 128);
#if defined(__x86_64__)
  alignas(8) static char bytes[16] = {};
  int value = 0;
  asm volatile(
      "pushfq\n\torq $0x40000, (%%rsp)\n\tpopfq\n\t"
      "movl 1(%[p]), %[v]\n\t"
      "pushfq\n\tandq $~0x40000, (%%rsp)\n\tpopfq"
      : [v] "=r"(value)
      : [p] "r"(bytes)
      : "memory", "cc");
  static_cast<void>(value);
#elif defined(__aarch64__)
  alignas(16) static char bytes[32] = {};
  std::uint64_t value = 0;
  asm volatile("ldxr %[v], [%[p]]\n\tclrex" : [v] "=r"(value) : [p] "r"(bytes + 1) : "memory");
  static_cast<void>(value);
#endif
  no_trap();
}

// Unmasks one floating-point exception and divides so as to raise it.
FAULTING void divide_unmasked(int exception, double dividend, double divisor) {
  show_routine(&divide_unmasked, 128);
  feenableexcept(exception);
  volatile double a = dividend;
  volatile double b = divisor;
  volatile double result = a / b;
  static_cast<void>(result);
  no_trap();
}

void raise_code() { jd::platform::raise_program_exception(g_code, true); }

void report_end_of_file() { jd::report_condition(jd::condition::kEndOfFile, {-4, "CONIN$"}); }

// The executable goes, as a package upgrade replaces it, before the report names it.
void report_after_removal() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  if (n <= 0 || unlink(path) != 0) std::puts("not removed");
  report_end_of_file();
}

void show_floating_point_environment() {
  jd::platform::FloatingPointControl control = jd::platform::floating_point_control();
  std::printf("x87 %d %04x sse %d %08x trapped %x rounding %x flags %x\n", control.has_x87,
              control.x87_control_word, control.has_sse, static_cast<unsigned>(control.sse_control),
              static_cast<unsigned>(control.trapped), static_cast<unsigned>(control.rounding),
              static_cast<unsigned>(control.raised_flags));
}

void show_core_limit() {
  rlimit limit{};
  getrlimit(RLIMIT_CORE, &limit);
  if (limit.rlim_cur == RLIM_INFINITY)
    std::puts("core unlimited");
  else
    std::printf("core %llu\n", static_cast<unsigned long long>(limit.rlim_cur));
}

// Reads lines as the console input does, until the input ends; a terminal read that
// returns nothing or fails leaves the ending to a console event when one is on its way.
void read_until_end() {
  char buffer[256];
  for (;;) {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    jd::platform::IoResult got = jd::platform::read_from(0, buffer, sizeof buffer);
    if (got.ok && got.count > 0) continue;
    if (jd::platform::file_type(0) == jd::platform::FileType::Character) {
      jd::platform::yield_processor();
      jd::platform::await_console_event_ending(0);
    }
    jd::report_condition(jd::condition::kEndOfFile, {-4, "CONIN$"});
  }
}

void do_nothing() {}

struct Case {
  std::string_view name;
  jd::MainRoutine routine;
};
constexpr Case kCases[] = {
    {"none", do_nothing},
    {"null-write", write_through_null},
    {"stack-overflow", overflow_stack},
    {"integer-divide", divide_integer_by_zero},
    {"illegal-instruction", execute_illegal_instruction},
    {"breakpoint", hit_breakpoint},
    {"single-step", step_once},
    {"misaligned", load_misaligned},
    {"float-divide", [] { divide_unmasked(FE_DIVBYZERO, 1.0, 0.0); }},
    {"float-overflow", [] { divide_unmasked(FE_OVERFLOW, 1e308, 0.1); }},
    {"float-underflow", [] { divide_unmasked(FE_UNDERFLOW, 1e-308, 1e10); }},
    {"float-inexact", [] { divide_unmasked(FE_INEXACT, 1.0, 3.0); }},
    {"float-invalid", [] { divide_unmasked(FE_INVALID, 0.0, 0.0); }},
    {"raise", raise_code},
    {"severe", report_end_of_file},
    {"severe-after-removal", report_after_removal},
    {"fp-environment", show_floating_point_environment},
    {"core-limit", show_core_limit},
    {"read", read_until_end},
};

}  // namespace

int main(int argc, char** argv) {
  const char* from_environment = std::getenv("FAULT_CASE");
  std::string_view wanted = argc > 1 ? argv[1] : from_environment ? from_environment : "none";
  if (argc > 2) g_code = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0));
  for (const Case& c : kCases)
    if (c.name == wanted) jd::start_program(c.routine);
  std::fprintf(stderr, "unknown case %.*s\n", static_cast<int>(wanted.size()), wanted.data());
  return 127;
}
