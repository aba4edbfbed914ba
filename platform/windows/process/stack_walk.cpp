#include "platform/process/stack_walk.h"

#include <windows.h>
// The walker's declarations; the header names the walking function StackWalk by a macro,
// which would rename the class of the same name here.
#include <imagehlp.h>
#undef StackWalk
#undef SymFunctionTableAccess

#include <cstring>
#include <iterator>
#include <new>

#include "platform/files/file_io.h"
#include "platform/files/handle.h"
#include "platform/windows/process/program_path.h"

namespace jd::platform {
namespace {

// The walker, its records and the registers it starts from, for the processor built for.
#if defined(_WIN64)
using FrameRecord = STACKFRAME64;
using WalkRoutine = decltype(&::StackWalk64);
using FunctionTableRoutine = decltype(&::SymFunctionTableAccess64);
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr const char* kWalkName = "StackWalk64";
constexpr const char* kFunctionTableName = "SymFunctionTableAccess64";
DWORD64 instruction_of(const CONTEXT& state) { return state.Rip; }
DWORD64 frame_of(const CONTEXT& state) { return state.Rbp; }
DWORD64 stack_of(const CONTEXT& state) { return state.Rsp; }
void place(CONTEXT& state, const ExceptionContext& context) {
  state.Rip = reinterpret_cast<DWORD64>(context.instruction_address);
  state.Rbp = reinterpret_cast<DWORD64>(context.frame_pointer);
  state.Rsp = reinterpret_cast<DWORD64>(context.stack_pointer);
}
#else
using FrameRecord = STACKFRAME;
using WalkRoutine = decltype(&::StackWalk);
using FunctionTableRoutine = decltype(&::SymFunctionTableAccess);
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_I386;
constexpr const char* kWalkName = "StackWalk";
constexpr const char* kFunctionTableName = "SymFunctionTableAccess";
DWORD instruction_of(const CONTEXT& state) { return state.Eip; }
DWORD frame_of(const CONTEXT& state) { return state.Ebp; }
DWORD stack_of(const CONTEXT& state) { return state.Esp; }
void place(CONTEXT& state, const ExceptionContext& context) {
  state.Eip = reinterpret_cast<DWORD>(context.instruction_address);
  state.Ebp = reinterpret_cast<DWORD>(context.frame_pointer);
  state.Esp = reinterpret_cast<DWORD>(context.stack_pointer);
}
#endif
using InitializeRoutine = decltype(&::SymInitialize);
using GetOptionsRoutine = decltype(&::SymGetOptions);
using SetOptionsRoutine = decltype(&::SymSetOptions);
using CleanupRoutine = decltype(&::SymCleanup);
using ApiVersionRoutine = decltype(&::ImagehlpApiVersionEx);

template <typename Routine>
Routine routine(HMODULE library, const char* name) {
  return reinterpret_cast<Routine>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

template <typename Address, typename Offset>
void set_flat(Address& address, Offset offset) {
  address.Offset = offset;
  address.Mode = AddrModeFlat;
}

// The state of the code that called the routine whose state `state` is: one frame up, by
// the function tables of the images, as the system unwinds an exception.
bool unwind_one_frame(CONTEXT& state) {
#if defined(_WIN64)
  DWORD64 image_base = 0;
  RUNTIME_FUNCTION* function = ::RtlLookupFunctionEntry(state.Rip, &image_base, nullptr);
  if (function == nullptr) return false;
  void* handler_data = nullptr;
  DWORD64 establisher_frame = 0;
  ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, state.Rip, function, &state, &handler_data,
                     &establisher_frame, nullptr);
  return state.Rip != 0;
#else
  // On 32-bit x86 RtlCaptureContext gives the state that its caller returns to, read from
  // that caller's frame pointer: one frame up already.
  (void)state;
  return true;
#endif
}

// True for an address within the stack that the caller runs on: the same reservation of
// memory as the caller's own variables.
bool on_this_stack(const void* address) {
  MEMORY_BASIC_INFORMATION mine{};
  MEMORY_BASIC_INFORMATION theirs{};
  if (::VirtualQuery(&mine, &mine, sizeof mine) == 0 ||
      ::VirtualQuery(address, &theirs, sizeof theirs) == 0)
    return false;
  return theirs.AllocationBase == mine.AllocationBase;
}

}  // namespace

// The walker is the system's debugging-help library, loaded by each walk and given back
// after it; nothing is prepared for it before.
void prepare_stack_walk() {}

std::size_t read_program_path(char* path, std::size_t capacity) {
  if (capacity == 0) return 0;
  const DWORD size = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
  const DWORD n = ::GetModuleFileNameA(nullptr, path, size);
  if (n == 0 || n >= size) {  // a path cut short is no path
    path[0] = '\0';
    return 0;
  }
  return n;
}

StackWalk::StackWalk(const ExceptionContext* context) {
  static_assert(sizeof(CONTEXT) <= kMachineStateBytes && alignof(CONTEXT) <= 16,
                "the processor's state must fit");
  static_assert(sizeof(FrameRecord) <= kFrameRecordBytes && alignof(FrameRecord) <= 16,
                "the walker's frame must fit");
  auto& state = *new (machine_state_) CONTEXT{};
  auto& record = *new (frame_record_) FrameRecord{};
  bool skip_own_frame = false;
  if (context != nullptr && context->machine_context != nullptr) {
    std::memcpy(&state, context->machine_context, sizeof state);
  } else if (context != nullptr && on_this_stack(context->stack_pointer)) {
    ::RtlCaptureContext(&state);
    place(state, *context);
  } else {
    // An exception known by addresses that are not on this stack is not where the walker
    // could step from: it comes first, and the walk goes on from this constructor's caller.
    exception_frame_ = context;
    ::RtlCaptureContext(&state);
    skip_own_frame = !unwind_one_frame(state);
  }

  HMODULE library = ::LoadLibraryA("imagehlp.dll");
  if (library == nullptr) return;
  auto walk = routine<WalkRoutine>(library, kWalkName);
  auto initialize = routine<InitializeRoutine>(library, "SymInitialize");
  auto cleanup = routine<CleanupRoutine>(library, "SymCleanup");
  auto function_table = routine<FunctionTableRoutine>(library, kFunctionTableName);
  auto api_version = routine<ApiVersionRoutine>(library, "ImagehlpApiVersionEx");
  if (walk == nullptr || initialize == nullptr || cleanup == nullptr || function_table == nullptr) {
    ::FreeLibrary(library);
    return;
  }
  library_ = library;
  walker_ = reinterpret_cast<Routine>(walk);
  function_table_ = reinterpret_cast<Routine>(function_table);
  symbols_cleanup_ = reinterpret_cast<Routine>(cleanup);
  if (api_version != nullptr) {
    API_VERSION version{6, 1, API_VERSION_NUMBER, 0};
    api_version(&version);
  }
  // Every module loaded, without a search path of our own. The walk needs the modules' function
  // tables, not their symbols: those are read only when asked for (they never are), which
  // makes a report's traceback a fraction of the time.
  auto get_options = routine<GetOptionsRoutine>(library, "SymGetOptions");
  auto set_options = routine<SetOptionsRoutine>(library, "SymSetOptions");
  if (get_options != nullptr && set_options != nullptr)
    set_options(get_options() | SYMOPT_DEFERRED_LOADS);
  symbols_open_ = initialize(::GetCurrentProcess(), nullptr, TRUE) != FALSE;

  set_flat(record.AddrPC, instruction_of(state));
  set_flat(record.AddrFrame, frame_of(state));
  set_flat(record.AddrStack, stack_of(state));
  count_ = 1;
  if (skip_own_frame) {
    StackFrame own;
    step(own);
  }
}

StackWalk::~StackWalk() {
  if (symbols_open_) reinterpret_cast<CleanupRoutine>(symbols_cleanup_)(::GetCurrentProcess());
  if (library_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(library_));
}

bool StackWalk::step(StackFrame& frame) {
  frame = StackFrame{};
  if (count_ == 0 || finished_) return false;
  auto& state = *std::launder(reinterpret_cast<CONTEXT*>(machine_state_));
  auto& record = *std::launder(reinterpret_cast<FrameRecord*>(frame_record_));
  if (exception_frame_ != nullptr) {
    frame.instruction_address =
        reinterpret_cast<std::uintptr_t>(exception_frame_->instruction_address);
    frame.frame_pointer = reinterpret_cast<std::uintptr_t>(exception_frame_->frame_pointer);
    frame.stack_pointer = reinterpret_cast<std::uintptr_t>(exception_frame_->stack_pointer);
    frame.return_address = static_cast<std::uintptr_t>(record.AddrPC.Offset);
    exception_frame_ = nullptr;
    describe_module(frame);
    return true;
  }
  auto walk = reinterpret_cast<WalkRoutine>(walker_);
  auto function_table = reinterpret_cast<FunctionTableRoutine>(function_table_);
  if (!walk(kMachine, ::GetCurrentProcess(), ::GetCurrentThread(), &record, &state, nullptr,
            function_table, nullptr, nullptr) ||
      record.AddrPC.Offset == 0) {
    finished_ = true;
    return false;
  }
  frame.instruction_address = static_cast<std::uintptr_t>(record.AddrPC.Offset);
  frame.return_address = static_cast<std::uintptr_t>(record.AddrReturn.Offset);
  frame.frame_pointer = static_cast<std::uintptr_t>(record.AddrFrame.Offset);
  frame.stack_pointer = static_cast<std::uintptr_t>(record.AddrStack.Offset);
  for (std::size_t i = 0; i < std::size(frame.parameters); ++i)
    frame.parameters[i] = static_cast<std::uintptr_t>(record.Params[i]);

  describe_module(frame);
  return true;
}

// The module that holds the frame's instruction, when there is one.
void StackWalk::describe_module(StackFrame& frame) {
  HMODULE module = nullptr;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the walker gives code addresses as integers
  const auto where = reinterpret_cast<LPCSTR>(frame.instruction_address);
  if (::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          where, &module) != FALSE) {
    frame.in_program_image = module == ::GetModuleHandleA(nullptr);
    const DWORD n = ::GetModuleFileNameA(module, module_path_, sizeof module_path_);
    if (n > 0 && n < sizeof module_path_) frame.module_path = module_path_;
  }
}

// What a text-mode standard output makes of one LF.
void write_line_end_to_standard_output() {
  Handle output = standard_handle(StandardStream::Output);
  if (output != kNoHandle) write_all(output, "\r\n", 2);
}

}  // namespace jd::platform
