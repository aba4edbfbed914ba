// Reading and writing through a handle.
#pragma once

#include <cstddef>

#include "platform/files/handle.h"

namespace jd::platform {

struct IoResult {
  bool ok = false;
  std::size_t count = 0;  // bytes moved
  int error = 0;          // the system's error code when !ok
  bool stuck = false;     // write_all_unless_stuck gave up on a handle that took nothing
};

// One read of at most `size` bytes, retried on EINTR. A count of 0 with ok is the end of the file.
IoResult read_from(Handle handle, void* buffer, std::size_t size);

// Writes every byte, continuing short writes and retrying EINTR, or fails.
IoResult write_all(Handle handle, const void* bytes, std::size_t size);

// The same for an ending that must not wait for ever: the bytes go in pieces that a pipe
// takes without waiting once it has room (PIPE_BUF), and when the handle has taken nothing
// for `patience_ms` the write gives up, failing with ETIMEDOUT (a reader that no longer reads).
IoResult write_all_unless_stuck(Handle handle, const void* bytes, std::size_t size,
                                int patience_ms);

#ifdef JDCONVERT_FUZZ_INPUT
// The fuzz targets' input, in their build only: reads of `handle` take the bytes from memory
// instead of asking the system, as many as asked and left, and moving the position back
// (move_position_back) moves it in the memory, or fails with ESPIPE when the handle is a
// pipe. The handle stays a real descriptor of the kind it stands for, which every other
// question about it asks. nullptr takes the input away.
struct FuzzInput {
  Handle handle = kNoHandle;
  const char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  bool is_pipe = false;
};
void place_fuzz_input(FuzzInput* input);
FuzzInput* fuzz_input_of(Handle handle);

// The fuzz targets' output, in their build only: every write to a handle named here succeeds
// at once without the system, as a write to /dev/null would (where the targets send it).
void discard_fuzz_output(Handle handle);
#endif

}  // namespace jd::platform
