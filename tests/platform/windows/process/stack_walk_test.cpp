// The traceback's walk through the system's walker, where it is Windows's own: the walk goes on
// down into the system's modules until the outermost frame, and a fault's context begins at the
// fault (its first frames from a routine that asks: tests/platform/process/stack_walk_test.cpp).
#include "platform/process/stack_walk.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses; its macro StackWalk would rename the walk's class.
#include <dbghelp.h>
#undef StackWalk

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/handle.h"
#include "platform/windows/process/program_path.h"
#include "support/code_addresses.h"
#include "tests/platform/process/walked_frames.h"

namespace jd::platform {
namespace {

using test::routine_of;
using test::routine_of_return;
using test::routine_start;

bool ends_with_no_case(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, end) == 0;
}

// The thread began in the system's modules, which are no part of the program's image, and
// the frames of a walk lie ever higher on the stack.
TEST(StackWalk, GoesOnDownToTheSystemsModules) {
  Walk walked;
  StackWalk walk(nullptr);
  take_frames(walk, walked);
  ASSERT_TRUE(walked.available);
  ASSERT_FALSE(walked.frames.empty());
  EXPECT_TRUE(ends_with_no_case(walked.frames.front().module_path, ".exe"))
      << walked.frames.front().module_path;
  for (const Walked& w : walked.frames) EXPECT_NE(w.frame.stack_pointer, 0u);
  const Walked& outermost = walked.frames.back();
  EXPECT_FALSE(outermost.frame.in_program_image);
  EXPECT_TRUE(ends_with_no_case(outermost.module_path, ".dll")) << outermost.module_path;
}

// A fault's context, walked where the system hands it over, as the run-time's filter does.
volatile int* g_nowhere = nullptr;

[[gnu::noinline]] void fault_here() { *g_nowhere = 1; }

[[gnu::noinline]] void call_fault() {
  fault_here();
  asm volatile("");
}

// What the walk from a fault's context says of its first two frames.
std::string first_frames_at_fault(const ExceptionContext& context) {
  StackWalk walk(&context);
  StackFrame first;
  StackFrame second;
  if (!walk.step(first) || !walk.step(second)) return "could not step";
  std::string said;
  const auto fault = reinterpret_cast<std::uintptr_t>(context.instruction_address);
  if (first.instruction_address == fault &&
      routine_start(fault) == routine_of(reinterpret_cast<void*>(&fault_here)))
    said += "at the fault";
  if (first.return_address == second.instruction_address &&
      routine_of_return(second.instruction_address) ==
          routine_of(reinterpret_cast<void*>(&call_fault)))
    said += ", then its caller";
  if (first.in_program_image && second.in_program_image) said += ", in the program";
  return said;
}

LONG CALLBACK walk_at_fault(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  const CONTEXT& state = *pointers->ContextRecord;
  ExceptionContext context;
  context.code = record.ExceptionCode;
  context.instruction_address = record.ExceptionAddress;
#if defined(_WIN64)
  context.frame_pointer = reinterpret_cast<const void*>(state.Rbp);
  context.stack_pointer = reinterpret_cast<const void*>(state.Rsp);
#else
  context.frame_pointer = reinterpret_cast<const void*>(state.Ebp);
  context.stack_pointer = reinterpret_cast<const void*>(state.Esp);
#endif
  context.machine_context = &state;
  const std::string with_state = first_frames_at_fault(context);
  // Without the machine state, the walk starts from the three addresses alone.
  context.machine_context = nullptr;
  const std::string with_addresses = first_frames_at_fault(context);
  std::fprintf(stderr, "with the state: %s; with the addresses: %s", with_state.c_str(),
               with_addresses.c_str());
  std::fflush(stderr);
  _exit(0);
}

TEST(StackWalkDeathTest, AFaultsContextBeginsAtTheFault) {
  EXPECT_EXIT(
      {
        AddVectoredExceptionHandler(1, walk_at_fault);
        call_fault();
      },
      ::testing::ExitedWithCode(0),
      "^with the state: at the fault, then its caller, in the program; "
      "with the addresses: at the fault, then its caller, in the program$");
}

TEST(ReadProgramPath, NamesTheProgramsFileOrNothingWhenItDoesNotFit) {
  char path[MAX_PATH * 4];
  const std::size_t length = read_program_path(path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::strlen(path), length);
  EXPECT_NE(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES) << path;

  char short_path[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(read_program_path(short_path, sizeof short_path), 0u);
  EXPECT_EQ(short_path[0], '\0');
}

// The standard output as a pipe of the test's own, noted as the process's standard stream.
TEST(WriteLineEndDeathTest, TheStandardOutputGetsTheLineEndOfATextStream) {
  EXPECT_EXIT(
      {
        HANDLE reader = nullptr;
        HANDLE writer = nullptr;
        if (!CreatePipe(&reader, &writer, nullptr, 0)) _exit(2);
        SetStdHandle(STD_OUTPUT_HANDLE, writer);
        reserve_standard_descriptors();
        write_line_end_to_standard_output();
        CloseHandle(writer);
        char bytes[8] = {};
        DWORD got = 0;
        ReadFile(reader, bytes, sizeof bytes, &got, nullptr);
        std::fprintf(stderr, "%lu bytes:%s%s", got, got > 0 && bytes[0] == '\r' ? " CR" : "",
                     got > 1 && bytes[1] == '\n' ? " LF" : "");
        std::fflush(stderr);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "^2 bytes: CR LF$");
}

}  // namespace
}  // namespace jd::platform
