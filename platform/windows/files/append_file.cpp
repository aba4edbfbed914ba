#include "platform/files/append_file.h"

#include <windows.h>

#include "platform/files/open_by_name.h"

namespace jd::platform {
namespace {

// Every write goes to the end of the file, whoever else writes there; not inherited.
Handle open_for_append(const char* name, int* error) {
  HANDLE file = ::CreateFileA(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return reinterpret_cast<Handle>(file);
  if (error) *error = static_cast<int>(::GetLastError());
  return kNoHandle;
}

}  // namespace

// Opening a file never waits for a reader on Windows: the log is opened as any appended file.
Handle open_log_for_append(const char* name, int* error) { return open_for_append(name, error); }

Handle redirect_standard_error_for_append(const char* name, int* error) {
  Handle file = open_for_append(name, error);
  if (file == kNoHandle) return kNoHandle;
  if (!::SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(file))) {
    if (error) *error = static_cast<int>(::GetLastError());
    close_handle(file, nullptr);
    return kNoHandle;
  }
  return file;
}

}  // namespace jd::platform
