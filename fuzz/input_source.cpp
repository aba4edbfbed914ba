#include "fuzz/input_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace jdfuzz {
namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::perror(what);
  std::abort();
}

int memory_file_with(const std::uint8_t* bytes, std::size_t size) {
  const int fd = memfd_create("answers", MFD_CLOEXEC);
  check(fd >= 0, "memfd_create");
  check(write(fd, bytes, size) == static_cast<ssize_t>(size), "write");
  check(lseek(fd, 0, SEEK_SET) == 0, "lseek");
  return fd;
}

// A pipe that holds the bytes and whose writer has gone.
int pipe_with(const std::uint8_t* bytes, std::size_t size) {
  int ends[2];
  check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
  const std::size_t fits = size < 65536 ? size : 65536;
  check(write(ends[1], bytes, fits) == static_cast<ssize_t>(fits), "write");
  close(ends[1]);
  return ends[0];
}

void as_standard_input(int fd) {
  check(dup2(fd, 0) == 0, "dup2");
  close(fd);
}

}  // namespace

InputSource::InputSource(InputWay way, const std::uint8_t* bytes, std::size_t size) {
  unsetenv("FOR_READ");
  switch (way) {
    case InputWay::StandardInputFile: as_standard_input(memory_file_with(bytes, size)); break;
    case InputWay::StandardInputPipe: as_standard_input(pipe_with(bytes, size)); break;
    case InputWay::ForReadFile:
      held_ = memory_file_with(bytes, size);
      setenv("FOR_READ", ("/proc/self/fd/" + std::to_string(held_)).c_str(), 1);
      break;
    case InputWay::ForReadConsolePipe:
      as_standard_input(pipe_with(bytes, size));
      setenv("FOR_READ", "CONIN$", 1);
      break;
  }
}

InputSource::~InputSource() {
  unsetenv("FOR_READ");
  if (held_ >= 0) close(held_);
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  check(nothing >= 0, "open /dev/null");
  as_standard_input(nothing);
}

void discard_standard_output() {
  const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
  check(nothing >= 0 && dup2(nothing, 1) == 1, "dup2 /dev/null");
  close(nothing);
}

}  // namespace jdfuzz
