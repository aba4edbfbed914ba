// The system's error codes, in the classes that the run-time's conditions are chosen by.
#pragma once

#include <cstddef>

namespace jd::platform {

enum class SystemErrorClass {
  FileNotFound,      // ENOENT, ENOTDIR
  AccessDenied,      // EACCES, EPERM, EROFS
  NoSuchDevice,      // ENXIO, ENODEV
  FileExists,        // EEXIST
  InvalidName,       // ENAMETOOLONG, EINVAL, ELOOP
  TooManyOpenFiles,  // EMFILE, ENFILE
  Other,
};

SystemErrorClass classify_system_error(int code);

// The code a read reports when the writer of the standard input pipe has gone.
int broken_pipe_code();

// The system's text for a code, ending in CR LF, copied into `buffer` (cut to fit, always
// NUL-terminated); its length, 0 when the system has no text. Obtains no memory, for the
// report path.
std::size_t copy_system_message_text(int code, char* buffer, std::size_t size);

}  // namespace jd::platform
