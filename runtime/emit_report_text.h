// Writing a finished report to where reports go.
#pragma once

#include <string_view>

namespace jd {

// Appends the report to the file FOR_DIAGNOSTIC_LOG_FILE names (skipped silently when it
// cannot be opened; done also when the display is off), then, unless the switch
// FOR_DISABLE_DIAGNOSTIC_DISPLAY is on, writes it to the error stream. Both are text
// streams: every LF becomes CR LF. A system's line that this thread holds for the report
// (hold_system_message_line) goes to the error stream first, in the same writes.
void emit_report_text(std::string_view text);

}  // namespace jd
