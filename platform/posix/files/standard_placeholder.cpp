#include "platform/posix/files/standard_placeholder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace jd::platform {
namespace {

// The first descriptor held: the placeholder itself, which the others are copies of.
int g_placeholder = -1;
// Its device and inode, set before any thread but the main one runs; `g_distinct` once they
// name an object of its own.
std::atomic<bool> g_distinct{false};
dev_t g_device = 0;
ino_t g_inode = 0;

int open_null_device() {
  int fd;
  do fd = ::open("/dev/null", O_RDWR);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// An empty file of the process's own, sealed against any change; -1 where the system has none.
int make_sealed_empty_file() {
#ifdef MFD_ALLOW_SEALING
  int fd = ::memfd_create("jdconvert standard placeholder", MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
#else
  return -1;
#endif
}

// The placeholder takes the lowest free number, which is `fd` when the lower ones are open.
void make_placeholder(int fd) {
  int made = make_sealed_empty_file();
  const bool distinct = made >= 0;
  if (!distinct) made = open_null_device();
  if (made < 0) return;
  if (made != fd) {
    ::dup2(made, fd);
    ::close(made);
  }
  g_placeholder = fd;
  struct stat st {};
  if (distinct && ::fstat(fd, &st) == 0) {
    g_device = st.st_dev;
    g_inode = st.st_ino;
    g_distinct.store(true);
  }
}

}  // namespace

void hold_standard_place(int fd) {
  // The placeholder is made once; a new one only when the first has been closed since.
  if (g_placeholder < 0 || ::dup2(g_placeholder, fd) < 0) make_placeholder(fd);
}

bool is_standard_placeholder(Handle opened) {
  if (!g_distinct.load()) return false;
  struct stat st {};
  return ::fstat(opened, &st) == 0 && st.st_dev == g_device && st.st_ino == g_inode;
}

}  // namespace jd::platform
