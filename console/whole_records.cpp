#include "console/whole_records.h"

#include "platform/files/file_size_limit.h"

namespace jd {

std::size_t whole_records_within(const char* bytes, std::size_t size, std::size_t most) {
  if (size <= most) return size;
  for (std::size_t end = most; end > 0; --end)
    if (bytes[end - 1] == '\n') return end;
  return 0;
}

std::size_t records_below_file_size_limit(const UnitBlock& unit, const char* bytes,
                                          std::size_t size) {
  if (unit.file_type != platform::FileType::Disk) return size;
  return whole_records_within(bytes, size, platform::room_below_file_size_limit(unit.handle));
}

}  // namespace jd
