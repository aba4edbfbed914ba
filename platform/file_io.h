// Reading and writing through a handle.
#pragma once

#include <cstddef>

#include "platform/handle.h"

namespace jd::platform {

struct IoResult {
  bool ok = false;
  std::size_t count = 0;  // bytes moved
  int error = 0;          // the system's error code when !ok
};

// One read of at most `size` bytes, retried on EINTR. A count of 0 with ok is the end of the file.
IoResult read_from(Handle handle, void* buffer, std::size_t size);

// Writes every byte, continuing short writes and retrying EINTR, or fails.
IoResult write_all(Handle handle, const void* bytes, std::size_t size);

}  // namespace jd::platform
