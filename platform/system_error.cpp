/*
 * Sorts errno values into a few classes and turns a code into a line of message text; no state is
 * kept between calls.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace jd::platform {

SystemErrorClass classify_system_error(int code) {
  switch (code) {
    case ENOENT: case ENOTDIR: return SystemErrorClass::FileNotFound;
    case EACCES: case EPERM: case EROFS: return SystemErrorClass::AccessDenied;
    case ENXIO: case ENODEV: return SystemErrorClass::NoSuchDevice;
    case EEXIST: return SystemErrorClass::FileExists;
    case ENAMETOOLONG: case EINVAL: case ELOOP: return SystemErrorClass::InvalidName;
    case EMFILE: case ENFILE: return SystemErrorClass::TooManyOpenFiles;
    // A code without a case of its own, such as EIO, still gets a class here.
    default: return SystemErrorClass::Other;
  }
}

int broken_pipe_code() { return EPIPE; }

std::string system_message_text(int code) {
  char buffer[256];
  // The GNU strerror_r gives back a pointer that may or may not be the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  // The text is copied out before the local buffer goes away; an empty message gets no CR LF.
  if (text == nullptr || *text == '\0') return {};
  return std::string(text) + "\r\n";
}

}  // namespace jd::platform
