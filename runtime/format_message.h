// Filling a message template's printf placeholders with a condition's values, and the
// report line that shows the message.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "runtime/report_value.h"
#include "runtime/runtime_condition.h"

namespace jd {

// Formats `templ` by the rules of printf for the placeholders that the catalogue's templates
// hold: "%d" and "%ld" (a signed number), "%lx" (an unsigned number in lower-case
// hexadecimal) and "%s" (a text). Numbers are taken at the width the program's report format
// gives them, 32 bits. Any other "%" is text. A placeholder with no value left, or whose
// value is of the other kind (which it then uses up), is written as it stands.
//
// At most capacity - 1 characters are stored, followed by a zero byte (when capacity > 0);
// the result is the length of the whole text, which may be more than was stored.
std::size_t format_message(char* out, std::size_t capacity, std::string_view templ,
                           std::span<const ReportValue> values);

// The report line of a condition: "%s (%i): %s" with the severity's prefix, the condition
// number and the message text. The message is the catalogue's template, formatted only when
// there are values (with none, a "%" in it stays as it is). Stored and measured as
// format_message does.
std::size_t format_report_line(char* out, std::size_t capacity, RuntimeCondition value,
                               std::span<const ReportValue> values);

// "forrtl", "forrtl: info", "forrtl: error" or "forrtl: severe".
std::string_view report_prefix(Severity severity);

}  // namespace jd
