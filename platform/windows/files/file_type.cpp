#include "platform/files/file_type.h"

#include <windows.h>

namespace jd::platform {

FileType file_type(Handle handle) {
  // FILE_TYPE_REMOTE is a flag that the system does not set; it is taken away all the same.
  switch (::GetFileType(reinterpret_cast<HANDLE>(handle)) & ~DWORD{FILE_TYPE_REMOTE}) {
    case FILE_TYPE_CHAR: return FileType::Character;
    case FILE_TYPE_DISK: return FileType::Disk;
    case FILE_TYPE_PIPE: return FileType::Pipe;
    default: return FileType::Unknown;
  }
}

}  // namespace jd::platform
