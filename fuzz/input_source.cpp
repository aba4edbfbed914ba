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

// The descriptors every input reuses: a memory file, and the reading end of an empty pipe
// whose writer has gone.
struct Descriptors {
  int file = -1;
  int pipe = -1;
  std::string file_by_name;    // the memory file's name for FOR_READ
  int on_standard_input = -1;  // which of the two descriptor 0 is now
};

Descriptors& descriptors() {
  static Descriptors d = [] {
    Descriptors made;
    made.file = memfd_create("answers", MFD_CLOEXEC);
    check(made.file >= 0, "memfd_create");
    int ends[2];
    check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
    close(ends[1]);
    made.pipe = ends[0];
    made.file_by_name = "/proc/self/fd/" + std::to_string(made.file);
    return made;
  }();
  return d;
}

void as_standard_input(Descriptors& d, int fd) {
  if (d.on_standard_input == fd) return;
  check(dup2(fd, 0) == 0, "dup2");
  d.on_standard_input = fd;
}

void fill_file(const Descriptors& d, const std::uint8_t* bytes, std::size_t size) {
  check(ftruncate(d.file, 0) == 0, "ftruncate");
  check(pwrite(d.file, bytes, size, 0) == static_cast<ssize_t>(size), "pwrite");
}

}  // namespace

InputSource::InputSource(InputWay way, const std::uint8_t* bytes, std::size_t size) {
  Descriptors& d = descriptors();
  input_.handle = 0;
  input_.bytes = reinterpret_cast<const char*>(bytes);
  input_.size = size;
  unsetenv("FOR_READ");
  switch (way) {
    case InputWay::StandardInputFile:
      // The program asks the descriptor only what kind of file it is: its bytes come from
      // memory, so the file itself need not hold them.
      as_standard_input(d, d.file);
      break;
    case InputWay::StandardInputPipe: as_standard_input(d, d.pipe); break;
    case InputWay::ForReadFile:
      fill_file(d, bytes, size);
      setenv("FOR_READ", d.file_by_name.c_str(), 1);
      input_.handle = jd::platform::kNoHandle;  // read through the system
      break;
    case InputWay::ForReadConsolePipe:
      as_standard_input(d, d.pipe);
      setenv("FOR_READ", "CONIN$", 1);
      break;
  }
  input_.is_pipe = d.on_standard_input == d.pipe;
  if (input_.handle != jd::platform::kNoHandle) jd::platform::place_fuzz_input(&input_);
}

InputSource::~InputSource() {
  jd::platform::place_fuzz_input(nullptr);
  unsetenv("FOR_READ");
}

void leave_only_path_in_environment() {
  const char* path = getenv("PATH");
  const std::string kept = path != nullptr ? path : "/usr/bin:/bin";
  check(clearenv() == 0 && setenv("PATH", kept.c_str(), 1) == 0, "clearenv");
}

void discard_standard_output() {
  const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
  check(nothing >= 0 && dup2(nothing, 1) == 1, "dup2 /dev/null");
  close(nothing);
  jd::platform::discard_fuzz_output(1);
}

}  // namespace jdfuzz
