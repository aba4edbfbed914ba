// What the system tells about a program exception: its code and the processor's state.
#pragma once

#include <cstdint>

namespace jd::platform {

struct ExceptionContext {
  std::uint32_t code = 0;                     // the exception code (exception_codes.h)
  const void* instruction_address = nullptr;  // where the exception occurred
  const void* frame_pointer = nullptr;
  const void* stack_pointer = nullptr;
  const void* fault_address = nullptr;
  const void* machine_context = nullptr;  // the system's machine state, for the register dump
};

}  // namespace jd::platform
