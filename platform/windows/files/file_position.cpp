#include "platform/files/file_position.h"

#include <windows.h>

#include <limits>

namespace jd::platform {

bool move_position_back(Handle handle, std::size_t n, int* error) {
  if (n > static_cast<std::size_t>(std::numeric_limits<LONGLONG>::max())) {
    if (error) *error = ERROR_NEGATIVE_SEEK;
    return false;
  }
  LARGE_INTEGER distance;
  distance.QuadPart = -static_cast<LONGLONG>(n);
  if (::SetFilePointerEx(reinterpret_cast<HANDLE>(handle), distance, nullptr, FILE_CURRENT))
    return true;
  if (error) *error = static_cast<int>(::GetLastError());
  return false;
}

bool cut_file_here(Handle handle, int* error) {
  if (::SetEndOfFile(reinterpret_cast<HANDLE>(handle))) return true;
  if (error) *error = static_cast<int>(::GetLastError());
  return false;
}

}  // namespace jd::platform
