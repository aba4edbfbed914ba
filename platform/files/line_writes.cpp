#include <algorithm>
#include <cstring>

#include "platform/files/file_io.h"

namespace jd::platform {

std::size_t first_piece_length(const char* bytes, std::size_t size) {
  for (std::size_t end = std::min(size, kWholeWriteLimit); end > 0; --end)
    if (bytes[end - 1] == '\n') return end;
  if (size <= kWholeWriteLimit) return size;  // the bytes after the last line end
  // A line longer than a whole write goes alone, up to its LF.
  const void* lf = std::memchr(bytes + kWholeWriteLimit, '\n', size - kWholeWriteLimit);
  return lf == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) + 1;
}

IoResult write_lines(Handle handle, const void* bytes, std::size_t size) {
  if (!takes_writes_in_part(handle)) return write_all(handle, bytes, size);
  return write_line_pieces(handle, bytes, size);
}

IoResult write_line_pieces(Handle handle, const void* bytes, std::size_t size) {
  const char* p = static_cast<const char*>(bytes);
  for (std::size_t done = 0; done < size;) {
    const std::size_t piece = first_piece_length(p + done, size - done);
    IoResult r = write_all(handle, p + done, piece);
    if (!r.ok) return {false, done + r.count, r.error};
    done += piece;
  }
  return {true, size, 0};
}

}  // namespace jd::platform
