// The line that shows the system's own text for the error code of a failed system call.
#pragma once

#include <string_view>

namespace jd {

// Writes "forrtl: " and the system's text for `code` (which ends in CR LF) to the error
// stream: never to the log file, and also when the display is switched off. When the system
// has no text for the code: "FormatMessage failed for sysmem message number <code>", with no
// line end.
void write_system_message_line(int code);

// The same line, kept for the report that follows it on this thread, which writes it in the
// same writes as its own lines (emit_report_text): a process that another thread ends in
// between shows both or neither, never the system's line alone.
void hold_system_message_line(int code);

// The line this thread holds for its next report, given up: empty when it holds none. The
// characters stay valid until this thread holds another line.
std::string_view take_held_system_message_line();

}  // namespace jd
