// The line that shows the system's own text for the error code of a failed system call.
#pragma once

namespace jd {

// Writes "forrtl: " and the system's text for `code` (which ends in CR LF) to the error
// stream: never to the log file, and also when the display is switched off. When the system
// has no text for the code: "FormatMessage failed for sysmem message number <code>", with no
// line end.
void write_system_message_line(int code);

}  // namespace jd
