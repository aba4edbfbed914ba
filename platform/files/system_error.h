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

// The code that a read of 0 bytes from a pipe leaves as the unit's last system error: on
// POSIX such a read is how the writer's going shows (EPIPE); 0 on Windows, where the read
// fails with ERROR_BROKEN_PIPE instead and a 0-byte read leaves no code.
int broken_pipe_code();

// True when a read that failed with `code` is the end of the file: ERROR_HANDLE_EOF, and
// ERROR_BROKEN_PIPE on the standard input handle. Never on POSIX, where the end of a file
// is a read of 0 bytes.
bool read_failure_is_end_of_file(int code, bool on_standard_input);

// The code of a device that the system does not have (ENODEV; ERROR_BAD_UNIT on Windows).
int no_such_device_code();

// The system's text for a code, ending in CR LF, copied into `buffer` (cut to fit, always
// NUL-terminated); its length, 0 when the system has no text. Obtains no memory, for the
// report path.
std::size_t copy_system_message_text(int code, char* buffer, std::size_t size);

}  // namespace jd::platform
