#include "platform/terminal/terminal_input.h"

#include <unistd.h>

#include <cstring>
#include <optional>
#include <string_view>

#include "platform/posix/terminal/editor_library.h"
#include "platform/posix/terminal/line_editor.h"

namespace jd::platform {
namespace {

struct Decision {
  Handle handle = kNoHandle;
  bool edited = false;
};
Decision g_decision;

// TERM, whose name is matched exactly, as the terminal database's users all do.
std::string_view terminal_type() {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "TERM=", 5) == 0) return *entry + 5;
  return {};
}

bool is_terminal(const EditorSystemCalls& calls, Handle handle) {
  termios modes{};
  return handle != kNoHandle && calls.tcgetattr(handle, &modes) == 0;
}

// The environment is asked first: without TERM, the system is not asked at all.
bool lines_are_edited(Handle handle) {
  std::string_view type = terminal_type();
  if (type.empty() || type == "dumb") return false;
  const EditorSystemCalls* calls = editor_system_calls();
  return calls != nullptr && is_terminal(*calls, handle) &&
         is_terminal(*calls, standard_handle(StandardStream::Output));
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
