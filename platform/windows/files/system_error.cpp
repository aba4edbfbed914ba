#include "platform/files/system_error.h"

#include <windows.h>

#include <initializer_list>
#include <string_view>

namespace jd::platform {

SystemErrorClass classify_system_error(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return SystemErrorClass::FileNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return SystemErrorClass::AccessDenied;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT: return SystemErrorClass::NoSuchDevice;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return SystemErrorClass::FileExists;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return SystemErrorClass::InvalidName;
    case ERROR_TOO_MANY_OPEN_FILES: return SystemErrorClass::TooManyOpenFiles;
    default: return SystemErrorClass::Other;
  }
}

// A pipe whose writer has gone fails the read with ERROR_BROKEN_PIPE; a 0-byte read says nothing.
int broken_pipe_code() { return 0; }

bool read_failure_is_end_of_file(int code, bool on_standard_input) {
  const DWORD error = static_cast<DWORD>(code);
  return error == ERROR_HANDLE_EOF || (on_standard_input && error == ERROR_BROKEN_PIPE);
}

int no_such_device_code() { return ERROR_BAD_UNIT; }

std::size_t copy_system_message_text(int code, char* buffer, std::size_t size) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  // On the stack: the system's own buffer would be memory obtained on the report path.
  char text[1024];
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  if (length == 0) return 0;
  std::string_view message(text, length);
  std::string_view line_end;
  // The system's texts end in CR LF; one that does not, or ends in a bare LF, is given one.
  if (!message.ends_with("\r\n")) {
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
      message.remove_suffix(1);
    if (message.empty()) return 0;
    line_end = "\r\n";
  }
  std::size_t copied = 0;
  for (std::string_view part : {message, line_end})
    for (char c : part)
      if (copied + 1 < size) buffer[copied++] = c;
  buffer[copied] = '\0';
  return copied;
}

}  // namespace jd::platform
