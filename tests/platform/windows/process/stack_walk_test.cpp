// The traceback's walk through the system's walker: it begins with the routine that asked
// for it (or with the routine where a fault came), every frame returns into the next, each
// frame names the module that holds it, and the walk goes on down into the system's own
// modules until the outermost frame.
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
#include <vector>

#include "platform/files/handle.h"
#include "platform/windows/process/program_path.h"

namespace jd::platform {
namespace {

struct Walked {
  StackFrame frame;
  std::string module_path;  // empty when the frame names none
};

struct Walk {
  bool available = false;
  bool could_not_step = false;
  std::vector<Walked> frames;
};

// Frames are taken until the outermost one; more than this would be a walk that never ends.
constexpr std::size_t kWalkLimit = 256;

void take_frames(StackWalk& walk, Walk& walked) {
  walked.available = walk.available();
  if (!walked.available) return;
  for (std::size_t i = 0; i < kWalkLimit; ++i) {
    StackFrame frame;
    if (!walk.step(frame)) {
      walked.could_not_step = true;
      return;
    }
    walked.frames.push_back({frame, frame.module_path != nullptr ? frame.module_path : ""});
    if (frame.return_address == 0) return;
  }
}

#if defined(_WIN64)
// The start of the routine that holds `address`, from the image's table of functions.
std::uintptr_t routine_start(std::uintptr_t address) {
  DWORD64 image_base = 0;
  RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(address, &image_base, nullptr);
  return function != nullptr ? static_cast<std::uintptr_t>(image_base + function->BeginAddress) : 0;
}
#else
// The start of the routine that holds `address`: a 32-bit image has no table of functions, so
// it is the address of the symbol that holds it, asked of the debugging-help library (which
// is opened and closed around each question, as the walk opens it itself).
std::uintptr_t routine_start(std::uintptr_t address) {
  HMODULE library = LoadLibraryA("dbghelp.dll");
  if (library == nullptr) return 0;
  auto get = [library](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(library, name));
  };
  auto initialize = reinterpret_cast<decltype(&SymInitialize)>(get("SymInitialize"));
  auto from_address = reinterpret_cast<decltype(&SymFromAddr)>(get("SymFromAddr"));
  auto cleanup = reinterpret_cast<decltype(&SymCleanup)>(get("SymCleanup"));
  std::uintptr_t start = 0;
  if (initialize != nullptr && from_address != nullptr && cleanup != nullptr &&
      initialize(GetCurrentProcess(), nullptr, TRUE)) {
    alignas(SYMBOL_INFO) unsigned char space[sizeof(SYMBOL_INFO) + 256] = {};
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(space);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 256;
    DWORD64 displacement = 0;
    if (from_address(GetCurrentProcess(), address, &displacement, symbol))
      start = static_cast<std::uintptr_t>(symbol->Address);
    cleanup(GetCurrentProcess());
  }
  FreeLibrary(library);
  return start;
}
#endif

// A frame's address is the return address into its routine: the call lies just before it.
std::uintptr_t routine_of_return(std::uintptr_t address) { return routine_start(address - 1); }

std::uintptr_t routine_of(const void* code) {
  return routine_start(reinterpret_cast<std::uintptr_t>(code));
}

std::string program_path() {
  char path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, n);
}

bool ends_with_no_case(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, end) == 0;
}

[[gnu::noinline]] Walk walk_from_here() {
  Walk walked;
  StackWalk walk(nullptr);
  take_frames(walk, walked);
  return walked;
}

[[gnu::noinline]] Walk walk_from_a_caller() {
  Walk walked = walk_from_here();
  asm volatile("");  // no tail call: this routine keeps its frame
  return walked;
}

TEST(StackWalk, BeginsWithTheRoutineThatAsksAndItsCaller) {
  const Walk walked = walk_from_a_caller();
  ASSERT_TRUE(walked.available) << "the system's walker did not load";
  ASSERT_GE(walked.frames.size(), 2u);
  const Walked& first = walked.frames[0];
  EXPECT_EQ(routine_of_return(first.frame.instruction_address),
            routine_of(reinterpret_cast<const void*>(&walk_from_here)));
  EXPECT_EQ(routine_of_return(walked.frames[1].frame.instruction_address),
            routine_of(reinterpret_cast<const void*>(&walk_from_a_caller)));
  for (const Walked* w : {&walked.frames[0], &walked.frames[1]}) {
    EXPECT_TRUE(w->frame.in_program_image);
    EXPECT_EQ(w->module_path, program_path());
    EXPECT_TRUE(ends_with_no_case(w->module_path, ".exe")) << w->module_path;
    EXPECT_NE(w->frame.stack_pointer, 0u);
  }
}

TEST(StackWalk, EveryFrameReturnsIntoTheNextDownToTheSystemsModules) {
  const Walk walked = walk_from_a_caller();
  ASSERT_TRUE(walked.available);
  ASSERT_FALSE(walked.frames.empty());
  ASSERT_LT(walked.frames.size(), kWalkLimit) << "the walk did not end";
  for (std::size_t i = 0; i + 1 < walked.frames.size(); ++i) {
    EXPECT_EQ(walked.frames[i].frame.return_address, walked.frames[i + 1].frame.instruction_address)
        << "frame " << i;
    // The stack grows down: each caller's frame lies above its callee's.
    EXPECT_LT(walked.frames[i].frame.stack_pointer, walked.frames[i + 1].frame.stack_pointer)
        << "frame " << i;
  }
  // The thread began in the system's modules, which are no part of the program's image.
  const Walked& outermost = walked.frames.back();
  EXPECT_FALSE(outermost.frame.in_program_image);
  EXPECT_TRUE(ends_with_no_case(outermost.module_path, ".dll")) << outermost.module_path;
  if (!walked.could_not_step) {
    EXPECT_EQ(outermost.frame.return_address, 0u);
  }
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
