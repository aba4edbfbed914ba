#include "platform/files/open_by_name.h"

#include <windows.h>

namespace jd::platform {
namespace {

bool access_refused(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

HANDLE create(const std::string& name, DWORD access) {
  return ::CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Read and write, else read only when access is refused. The handle is not inherited.
OpenResult open_read_write(const std::string& name) {
  OpenResult r;
  HANDLE opened = create(name, GENERIC_READ | GENERIC_WRITE);
  if (opened == INVALID_HANDLE_VALUE && access_refused(::GetLastError())) {
    opened = create(name, GENERIC_READ);
    r.read_only = opened != INVALID_HANDLE_VALUE;
  }
  if (opened == INVALID_HANDLE_VALUE) {
    r.error = static_cast<int>(::GetLastError());
    return r;
  }
  r.handle = reinterpret_cast<Handle>(opened);
  return r;
}

}  // namespace

// The direction is not needed here: a named pipe opened for reading and writing does not
// wait for a peer that the open itself would be, and the unit uses it one way only.
OpenResult open_by_name(const std::string& name, Direction) { return open_read_write(name); }

OpenResult open_device(const std::string& path) { return open_read_write(path); }

bool close_handle(Handle handle, int* error) {
  if (::CloseHandle(reinterpret_cast<HANDLE>(handle))) return true;
  if (error) *error = static_cast<int>(::GetLastError());
  return false;
}

}  // namespace jd::platform
