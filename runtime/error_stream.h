// The error stream: the standard error descriptor as the process found it, or the file that
// FORT0 names. It is a text stream: every LF written to it becomes CR LF. When the standard
// error was not open at start-up and FORT0 names no file, whatever is written to it is lost.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/files/handle.h"

namespace jd {

// Applies FORT0, once per process, before the first report or system-message line is
// written: when the variable is set, the error stream is reopened, appending, on the file
// it names. When that file cannot be opened, everything later written to the error stream
// is lost. Later calls do nothing.
void apply_error_stream_redirection();

// Writes text to the error stream, each LF as CR LF, in whole lines (platform::write_lines):
// a process ended in the middle leaves no line cut. On a thread other than the main one (a
// console event's ending) no write waits past the ending's patience: what the stream does not
// take in time is dropped (platform::write_lines_within).
void write_error_stream(std::string_view text);

// The same for two texts in the same writes, the second after the first.
void write_error_stream(std::string_view first, std::string_view then);

// Writes bytes to the error stream as they are, without the text translation.
void write_error_stream_bytes(std::string_view bytes);

// Writes text through a handle as a text stream, each LF as CR LF, without obtaining
// memory, as write_error_stream writes; false when a write fails.
bool write_text_stream(platform::Handle handle, std::string_view text);

// How many bytes write_text_stream writes for the text: one more for each LF.
std::size_t text_stream_length(std::string_view text);

}  // namespace jd
