#include "platform/files/system_error.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace jd::platform {

SystemErrorClass classify_system_error(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR: return SystemErrorClass::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return SystemErrorClass::AccessDenied;
    case ENXIO:
    case ENODEV: return SystemErrorClass::NoSuchDevice;
    case EEXIST: return SystemErrorClass::FileExists;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return SystemErrorClass::InvalidName;
    case EMFILE:
    case ENFILE: return SystemErrorClass::TooManyOpenFiles;
    default: return SystemErrorClass::Other;
  }
}

int broken_pipe_code() { return EPIPE; }

bool read_failure_is_end_of_file(int, bool) { return false; }

int no_such_device_code() { return ENODEV; }

std::size_t copy_system_message_text(int code, char* buffer, std::size_t size) {
  // With no room even for the terminator, the buffer is left untouched.
  if (size == 0) return 0;
  char scratch[256];
  // The GNU strerror_r gives back a pointer that may or may not be the scratch buffer.
  const char* text = strerror_r(code, scratch, sizeof scratch);
  if (text == nullptr || *text == '\0') {
    buffer[0] = '\0';
    return 0;
  }
  std::size_t length = 0;
  // Cuts the text to leave room for the terminator: "Error" in 7 bytes becomes "Error\r" and
  // returns 6, the terminator not counted.
  for (const char* part : {text, "\r\n"})
    for (const char* c = part; *c != '\0' && length + 1 < size; ++c) buffer[length++] = *c;
  buffer[length] = '\0';
  return length;
}

}  // namespace jd::platform
