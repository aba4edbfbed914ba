#include "runtime/system_message_line.h"

#include <algorithm>
#include <cstdio>

#include "platform/files/system_error.h"
#include "runtime/error_stream.h"

namespace jd {
namespace {

struct MessageLine {
  char text[340];
  std::size_t length = 0;
};

// Each thread's own: the main thread's report of a unit's failure, beside an event's report.
thread_local MessageLine t_held;

void make_system_message_line(int code, MessageLine& line) {
  char text[320];
  std::size_t length = platform::copy_system_message_text(code, text, sizeof text);
  if (length == 0)
    std::snprintf(text, sizeof text, "FormatMessage failed for sysmem message number %i", code);
  const int made = std::snprintf(line.text, sizeof line.text, "%s: %s", "forrtl", text);
  line.length = made < 0 ? 0 : std::min(static_cast<std::size_t>(made), sizeof line.text - 1);
}

}  // namespace

void write_system_message_line(int code) {
  apply_error_stream_redirection();
  MessageLine line;
  make_system_message_line(code, line);
  write_error_stream({line.text, line.length});
}

void hold_system_message_line(int code) { make_system_message_line(code, t_held); }

std::string_view take_held_system_message_line() {
  std::string_view line(t_held.text, t_held.length);
  t_held.length = 0;
  return line;
}

}  // namespace jd
