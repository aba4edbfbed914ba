#include "platform/posix/process/stack_bounds.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>

namespace jd::platform {
namespace {

// Below the lowest address the stack may grow to, the kernel keeps a gap.
constexpr std::uintptr_t kStackGuardGap = std::uintptr_t{1024} * 1024;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The lines of /proc/self/maps begin "from-to "; the ranges come in increasing order.
// Reads them as they arrive, one piece at a time, without obtaining memory.
class MapReader {
 public:
  explicit MapReader(std::uintptr_t mark) : mark_(mark) {}

  // Takes the next piece of the map; false once the mapping that holds the mark is found.
  bool take(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      if (!take(bytes[i])) return false;
    return true;
  }

  bool found() const { return found_; }
  std::uintptr_t top() const { return to_; }
  std::uintptr_t end_below() const { return end_below_; }  // the mapping before it, or 0

 private:
  enum class Field { From, To, Rest };

  bool take(char c) {
    if (c == '\n') {
      field_ = Field::From;
      from_ = to_ = 0;
      return true;
    }
    if (field_ == Field::Rest) return true;
    if (int digit = hex_digit(c); digit >= 0) {
      std::uintptr_t& value = field_ == Field::From ? from_ : to_;
      value = value * 16 + static_cast<std::uintptr_t>(digit);
      return true;
    }
    if (field_ == Field::From) {
      field_ = Field::To;  // the dash
      return true;
    }
    field_ = Field::Rest;
    if (from_ <= mark_ && mark_ < to_) {
      found_ = true;
      return false;
    }
    end_below_ = to_;
    return true;
  }

  std::uintptr_t mark_;
  Field field_ = Field::From;
  std::uintptr_t from_ = 0;
  std::uintptr_t to_ = 0;
  std::uintptr_t end_below_ = 0;
  bool found_ = false;
};

bool read_map(MapReader& reader) {
  int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char piece[1024];
  for (;;) {
    ssize_t n = ::read(fd, piece, sizeof piece);
    if (n <= 0 || !reader.take(piece, static_cast<std::size_t>(n))) break;
  }
  ::close(fd);
  return reader.found();
}

}  // namespace

StackBounds stack_bounds_around(const void* mark) {
  MapReader reader(reinterpret_cast<std::uintptr_t>(mark));
  struct rlimit limit {};
  if (!read_map(reader) || ::getrlimit(RLIMIT_STACK, &limit) != 0) return {};
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // The kernel lets the stack grow while its size stays within the limit (in whole pages),
  // and not into the mapping below it.
  const std::uintptr_t reach = static_cast<std::uintptr_t>(limit.rlim_cur) & ~(page - 1);
  const std::uintptr_t top = reader.top();
  const std::uintptr_t lowest = top - reader.end_below() > reach ? top - reach : reader.end_below();
  return {lowest > kStackGuardGap ? lowest - kStackGuardGap : 0, top};
}

}  // namespace jd::platform
