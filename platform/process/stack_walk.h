// Walking the stack of the calling thread, frame by frame, for the traceback of a report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/signals/exception_context.h"

namespace jd::platform {

struct StackFrame {
  std::uintptr_t instruction_address = 0;
  std::uintptr_t return_address = 0;  // 0 for the last frame of the walk
  std::uintptr_t frame_pointer = 0;   // 0 where the walker does not know it
  std::uintptr_t stack_pointer = 0;   // 0 where the walker does not know it
  const char* module_path = nullptr;  // the file of the module holding the address, or nullptr
  bool in_program_image = false;      // the module is the program's own executable
  std::uintptr_t parameters[4] = {};  // the walker's guess at the routine's first arguments (0
                                      // where the walker makes none)
};

// The frames of the calling thread's stack. Without an exception context the first frame is
// the caller of the constructor. With one, it is the frame where the exception occurred,
// found on the stack by its address or by the routine that address lies in, followed by the
// frames of its callers; an exception address that is not on this stack comes first, and the
// frames from the caller of the constructor follow it. The walk obtains no memory.
// Does the unwinder's one-time preparation, before any handler may walk: a fault that came
// inside that preparation would leave the handler's walk waiting for it for ever.
void prepare_stack_walk();

class StackWalk {
 public:
  [[gnu::noinline]] explicit StackWalk(const ExceptionContext* context);
  StackWalk(const StackWalk&) = delete;
  StackWalk& operator=(const StackWalk&) = delete;

  // False when the system offers no stack walker: the report then has no traceback.
  bool available() const { return count_ > 0; }

  // The next frame; false when the walker cannot step to it.
  bool step(StackFrame& frame);

#if defined(_WIN32)
  ~StackWalk();  // gives the system's walker back

 private:
  // The system's walker steps through records of its own: the processor's state where the
  // walk stands and the frame it gave last. They are held here by their bytes (their sizes
  // are checked where they are used), so that a walk obtains no memory.
  using Routine = void (*)();
  static constexpr std::size_t kMachineStateBytes = 1232;
  static constexpr std::size_t kFrameRecordBytes = 264;
  static constexpr std::size_t kPathCapacity = 4096;
  alignas(16) unsigned char machine_state_[kMachineStateBytes];
  alignas(16) unsigned char frame_record_[kFrameRecordBytes];
  void* library_ = nullptr;  // the debugging-help library, while the walk holds it
  Routine walker_ = nullptr;
  Routine function_table_ = nullptr;
  Routine symbols_cleanup_ = nullptr;
  bool symbols_open_ = false;
  bool finished_ = false;
  std::size_t count_ = 0;            // 1 when the walker is ready to step
  char module_path_[kPathCapacity];  // the module of the frame that step gave last
  const ExceptionContext* exception_frame_ = nullptr;  // to come first, known by its addresses
  void describe_module(StackFrame& frame);
#else
 private:
  static constexpr std::size_t kCapacity = 256;
  void describe(std::size_t index, StackFrame& frame) const;

  void* addresses_[kCapacity + 1];
  std::size_t captured_ = 0;  // what the walk gave, one more than the frames used
  std::size_t count_ = 0;     // frames that can be stepped to
  std::size_t next_ = 0;
  const ExceptionContext* context_ = nullptr;
  std::size_t context_index_ = kCapacity + 1;  // the frame of the exception in the list
  bool context_frame_pending_ = false;         // the exception's frame is not in the list
  // The program's own executable by its full path, read when a frame first lies in it
  // rather than at every start (empty when the system cannot tell).
  static constexpr std::size_t kPathNotRead = static_cast<std::size_t>(-1);
  static constexpr std::size_t kPathCapacity = 4096;  // the longest path the system takes
  std::size_t program_path_length_ = kPathNotRead;
  char program_path_[kPathCapacity];
#endif
};

// One LF on the standard output stream: all that a walk leaves when the walker cannot step.
void write_line_end_to_standard_output();

}  // namespace jd::platform
