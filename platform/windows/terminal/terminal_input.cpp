#include "platform/terminal/terminal_input.h"

namespace jd::platform {

// The console edits the line itself (line input, echo and processed input, as the process
// found it) and hands it over whole, with its CR LF: there is no editor of the program's.
IoResult read_next_bytes(Handle handle, void* buffer, std::size_t size) {
  return read_from(handle, buffer, size);
}

}  // namespace jd::platform
