#include "runtime/emit_report_text.h"

#include "platform/files/append_file.h"
#include "platform/files/file_size_limit.h"
#include "platform/files/open_by_name.h"
#include "platform/process/environment.h"
#include "runtime/environment_switch.h"
#include "runtime/error_stream.h"
#include "runtime/system_message_line.h"

namespace jd {
namespace {

void append_to_log_file(std::string_view text) {
  const char* name = platform::environment_text("FOR_DIAGNOSTIC_LOG_FILE");
  if (name == nullptr) return;
  platform::Handle log = platform::open_log_for_append(name, nullptr);
  if (log == platform::kNoHandle) return;
  // A log at the file-size limit gets no part of a report it cannot take whole: like one that
  // cannot be opened, it is skipped.
  if (platform::room_below_file_size_limit(log) >= text_stream_length(text))
    write_text_stream(log, text);
  platform::close_handle(log, nullptr);
}

}  // namespace

void emit_report_text(std::string_view text) {
  const std::string_view system_line = take_held_system_message_line();
  append_to_log_file(text);
  if (environment_switch("FOR_DISABLE_DIAGNOSTIC_DISPLAY")) {
    if (!system_line.empty()) write_error_stream(system_line);
    return;
  }
  write_error_stream(system_line, text);
}

}  // namespace jd
