#include "platform/terminal_input.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/line_editor.h"

namespace jd::platform {
namespace {

struct Decision {
  Handle handle = kNoHandle;
  bool edited = false;
};
Decision g_decision;

// The environment is asked first: without TERM, the system is not asked at all.
bool lines_are_edited(Handle handle) {
  const char* terminal_type = std::getenv("TERM");
  if (terminal_type == nullptr || *terminal_type == '\0' || std::strcmp(terminal_type, "dumb") == 0)
    return false;
  Handle output = standard_handle(StandardStream::Output);
  return ::isatty(handle) == 1 && output != kNoHandle && ::isatty(output) == 1;
}

}  // namespace

IoResult read_next_bytes(Handle handle, void* buffer, std::size_t size) {
  if (handle != g_decision.handle) g_decision = {handle, lines_are_edited(handle)};
  if (g_decision.edited) {
    if (std::optional<IoResult> edited = read_edited_bytes(handle, buffer, size)) return *edited;
    g_decision.edited = false;  // the editor cannot be started: the terminal as it is
  }
  return read_from(handle, buffer, size);
}

}  // namespace jd::platform
