/*
 * Classifies an open descriptor by its fstat mode; sockets count as pipes, while directories,
 * block devices and failed queries are Unknown.
 */
#include "platform/files/file_type.h"

#include <sys/stat.h>

namespace jd::platform {

FileType file_type(Handle handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return FileType::Unknown;
  if (S_ISCHR(st.st_mode)) return FileType::Character;
  if (S_ISREG(st.st_mode)) return FileType::Disk;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FileType::Pipe;
  return FileType::Unknown;
}

}  // namespace jd::platform
