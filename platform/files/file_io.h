// Reading and writing through a handle.
#pragma once

#include <cstddef>

#include "platform/files/handle.h"

namespace jd::platform {

struct IoResult {
  bool ok = false;
  std::size_t count = 0;  // bytes moved
  int error = 0;          // the system's error code when !ok
  bool stuck = false;     // write_lines_within gave up on a handle that took nothing in time
};

// One read of at most `size` bytes, retried on EINTR. A count of 0 with ok is the end of the file.
IoResult read_from(Handle handle, void* buffer, std::size_t size);

// Writes every byte, continuing short writes and retrying EINTR, or fails.
IoResult write_all(Handle handle, const void* bytes, std::size_t size);

// The longest write that a pipe takes whole, all of it or none (PIPE_BUF on POSIX).
inline constexpr std::size_t kWholeWriteLimit = 4096;

// The length of the first piece of `bytes` when they are written in whole lines: the longest
// start of at most kWholeWriteLimit bytes that ends at a line end (LF). A first line longer than
// that is a piece of its own, and bytes after the last LF are the last piece.
std::size_t first_piece_length(const char* bytes, std::size_t size);

// True when the system may take a write to the handle in part: anything but a regular file.
bool takes_writes_in_part(Handle handle);

// Writes lines as write_all does, so that a process ended in the middle leaves whole lines:
// where the system may take a write in part (a pipe, a FIFO, a socket, a terminal) the bytes go
// in pieces of whole lines (first_piece_length), each a write that a pipe takes whole; a regular
// file (and any other device) takes them in one write.
IoResult write_lines(Handle handle, const void* bytes, std::size_t size);

// write_lines for a handle known to take writes in part, without asking the system again.
IoResult write_line_pieces(Handle handle, const void* bytes, std::size_t size);

// How long an ending's write waits for a handle that takes nothing: a reader that no longer
// reads must not keep an event from ending the run.
inline constexpr int kEndingPatienceMs = 1000;

// The same for an ending that must not wait for ever, beside threads that may hold the same
// file blocked: every wait for room lasts at most `patience_ms` without progress, and then the
// write gives up, failing with `stuck` (ETIMEDOUT); what was not written is dropped at a line
// end, unless a terminal stopped inside a line. A file this process once gave up on takes
// nothing more: the write gives up at once. A regular file is written as write_all writes.
IoResult write_lines_within(Handle handle, const void* bytes, std::size_t size, int patience_ms);

}  // namespace jd::platform
