// Output units connected to a pipe or a file, and what reached them.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "console/close_unit.h"
#include "console/connect_default_output.h"
#include "console/unit_block.h"

namespace jd::test {

// A pipe whose read end the test drains without waiting.
class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    close_read_end();
    if (fds_[1] >= 0) close(fds_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int write_end() const { return fds_[1]; }
  void close_read_end() {
    if (fds_[0] >= 0) close(fds_[0]);
    fds_[0] = -1;
  }
  // Everything written so far.
  std::string drain() {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }
  // The path that opens the pipe's write end anew, as FOR_PRINT can name it.
  std::string path() const { return "/dev/fd/" + std::to_string(fds_[1]); }

 private:
  int fds_[2];
};

// The default output unit, connected as FOR_PRINT naming `path` connects it.
class OutputUnit {
 public:
  explicit OutputUnit(const std::string& path, bool buffered = false) {
    unit.number = kDefaultOutputUnit;
    connection = connect_output_unit(unit, OutputSettings{path, buffered});
  }
  ~OutputUnit() {
    unit.output.collected_length = 0;  // nothing more for the test's pipe or file
    close_unit(unit);
  }
  OutputUnit(const OutputUnit&) = delete;
  OutputUnit& operator=(const OutputUnit&) = delete;

  UnitBlock unit;
  RuntimeCondition connection;
};

}  // namespace jd::test
