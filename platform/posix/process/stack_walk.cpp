#include "platform/process/stack_walk.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <initializer_list>
#include <string_view>

#include "platform/files/file_io.h"
#include "platform/files/handle.h"

namespace jd::platform {
namespace {

// The system marks the link of an executable that has been removed or replaced since it
// started (as a package upgrade does); the path is still the one the program ran from.
constexpr std::string_view kRemovedMark = " (deleted)";

// The walk goes through the unwinder that the program is linked with, which loads nothing,
// so a report in a signal handler may walk once its one-time preparation is done; the
// system's backtrace() would load its own unwinder on its first call.
struct Walk {
  void** addresses;
  int capacity;
  int count;  // -1 while the walk's own frame is passed
  _Unwind_Word frame_address;
};

_Unwind_Reason_Code take_frame(_Unwind_Context* context, void* data) {
  Walk& walk = *static_cast<Walk*>(data);
  if (walk.count >= 0) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the unwinder gives code addresses as integers
    walk.addresses[walk.count] = reinterpret_cast<void*>(_Unwind_GetIP(context));
    const _Unwind_Word frame_address = _Unwind_GetCFA(context);
    // The same frame twice: the unwinder makes no progress.
    if (walk.count > 0 && walk.addresses[walk.count - 1] == walk.addresses[walk.count] &&
        frame_address == walk.frame_address)
      return _URC_END_OF_STACK;
    walk.frame_address = frame_address;
  }
  return ++walk.count == walk.capacity ? _URC_END_OF_STACK : _URC_NO_REASON;
}

// The return addresses of the calls that led to the caller, innermost first, at most
// `capacity`: the list that backtrace() gives.
[[gnu::noinline]] int walk_stack(void** addresses, int capacity) {
  Walk walk{addresses, capacity, -1, 0};
  if (capacity <= 0) return 0;
  _Unwind_Backtrace(take_frame, &walk);
  // The unwinder may give a null address above the outermost frame.
  if (walk.count > 1 && addresses[walk.count - 1] == nullptr) --walk.count;
  return walk.count > 0 ? walk.count : 0;
}

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

bool same_address(const void* a, const void* b) { return a == b; }

// The routine of a return address on the list is that of the call just before it.
bool same_routine(const void* return_address, const void* b) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a code address one byte before the return
  void* caller = reinterpret_cast<void*>(address(return_address) - 1);
  void* start = _Unwind_FindEnclosingFunction(caller);
  return start != nullptr && start == _Unwind_FindEnclosingFunction(const_cast<void*>(b));
}

}  // namespace

void prepare_stack_walk() {
  void* first = nullptr;
  walk_stack(&first, 1);
}

namespace {

// The program's own executable by its full path, as the system links it (without the mark
// of an executable removed since it started), in `path` of `capacity` bytes; its length, 0
// when the system cannot tell.
std::size_t read_program_path(char* path, std::size_t capacity) {
  ssize_t n = ::readlink("/proc/self/exe", path, capacity - 1);
  std::string_view link(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  if (link.ends_with(kRemovedMark)) link.remove_suffix(kRemovedMark.size());
  path[link.size()] = '\0';
  return link.size();
}

// The loaded object that holds a code address: found, whether it is the program itself, and
// its name as the loader knows it (for the program, the name it was started by).
struct Module {
  bool found = false;
  bool is_program = false;
  const char* name = nullptr;
};

#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 35)
// Looked up without the loader's lock, which the thread that a signal interrupted (the main
// thread, inside a lookup of its own) may hold for good while the events' thread reports.
Module module_of(void* where) {
  dl_find_object found{};
  if (::_dl_find_object(where, &found) != 0 || found.dlfo_link_map == nullptr) return {};
  const link_map& object = *found.dlfo_link_map;
  const bool is_program = object.l_name[0] == '\0';
  return {true, is_program, is_program ? program_invocation_name : object.l_name};
}
#else
Module module_of(void* where) {
  Dl_info info{};
  link_map* object = nullptr;
  if (::dladdr1(where, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0) return {};
  return {true, object != nullptr && object->l_name[0] == '\0', info.dli_fname};
}
#endif

}  // namespace

StackWalk::StackWalk(const ExceptionContext* context) : context_(context) {
  static_assert(kPathCapacity >= PATH_MAX, "the program's path must fit");
  int n = walk_stack(addresses_, static_cast<int>(kCapacity + 1));
  if (n <= 1) return;
  captured_ = static_cast<std::size_t>(n);
  count_ = captured_ > kCapacity ? kCapacity : captured_;
  // The list begins inside this constructor; the walk begins with the constructor's caller.
  const void* caller = __builtin_return_address(0);
  std::size_t own_frames = 1;
  for (std::size_t i = 0; i < count_; ++i) {
    if (addresses_[i] == caller) {
      own_frames = i;
      break;
    }
  }
  next_ = own_frames;
  if (context_ == nullptr) return;
  // A fault's address is on the list as it is. An exception raised by a call (whose context
  // is taken inside the raising routine) is found by the routine its address lies in.
  for (auto same : {same_address, same_routine}) {
    for (std::size_t i = own_frames; i < count_; ++i) {
      if (same(addresses_[i], context_->instruction_address)) {
        context_index_ = i;
        next_ = i;
        return;
      }
    }
  }
  context_frame_pending_ = true;
}

bool StackWalk::step(StackFrame& frame) {
  frame = StackFrame{};
  if (context_frame_pending_) {
    context_frame_pending_ = false;
    frame.instruction_address = address(context_->instruction_address);
    frame.return_address = next_ < captured_ ? address(addresses_[next_]) : 0;
    frame.frame_pointer = address(context_->frame_pointer);
    frame.stack_pointer = address(context_->stack_pointer);
  } else {
    if (next_ >= count_) return false;
    describe(next_, frame);
    ++next_;
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the walker keeps code addresses as integers
  const Module module = module_of(reinterpret_cast<void*>(frame.instruction_address));
  if (module.found) {
    frame.in_program_image = module.is_program;
    if (frame.in_program_image && program_path_length_ == kPathNotRead)
      program_path_length_ = read_program_path(program_path_, sizeof program_path_);
    if (frame.in_program_image && program_path_length_ > 0)
      frame.module_path = program_path_;
    else if (module.name != nullptr && module.name[0] != '\0')
      frame.module_path = module.name;
  }
  return true;
}

void StackWalk::describe(std::size_t index, StackFrame& frame) const {
  frame.instruction_address = address(addresses_[index]);
  frame.return_address = index + 1 < captured_ ? address(addresses_[index + 1]) : 0;
  if (index == context_index_) {
    frame.instruction_address = address(context_->instruction_address);
    frame.frame_pointer = address(context_->frame_pointer);
    frame.stack_pointer = address(context_->stack_pointer);
  }
}

void write_line_end_to_standard_output() {
  Handle output = standard_handle(StandardStream::Output);
  if (output != kNoHandle) write_all(output, "\n", 1);
}

}  // namespace jd::platform
