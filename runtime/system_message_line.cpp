/*
 * Builds one line from the system's text for an error code, or from a fallback when that text is
 * empty, and sends it to the error stream.
 */
#include "runtime/system_message_line.h"

#include <cstdio>

#include "platform/files/system_error.h"
#include "runtime/error_stream.h"

namespace jd {

void write_system_message_line(int code) {
  apply_error_stream_redirection();
  char text[320];
  std::size_t length = platform::copy_system_message_text(code, text, sizeof text);
  if (length == 0)
    std::snprintf(text, sizeof text, "FormatMessage failed for sysmem message number %i", code);
  // Twenty bytes larger than text, which leaves room for the prefix before the longest text.
  char line[340];
  std::snprintf(line, sizeof line, "%s: %s", "forrtl", text);
  write_error_stream(line);
}

}  // namespace jd
