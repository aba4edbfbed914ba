// The error stream: the standard error descriptor, written as a text stream (LF becomes CR LF).
#pragma once

#include <string>
#include <string_view>

namespace jd {

// Writes text to the error stream, each LF as CR LF.
void write_error_stream(std::string_view text);

// Every LF of `text` as CR LF.
std::string to_text_stream(std::string_view text);

}  // namespace jd
