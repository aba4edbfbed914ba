// Output units connected to a pipe or a file, and what reached them.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "console/close_unit.h"
#include "console/connect_default_output.h"
#include "console/unit_block.h"
#include "platform/files/file_type.h"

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

// A socket that keeps each write a message of its own: each read gives back one write.
class MessageSocket {
 public:
  MessageSocket() {
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds_) != 0) fds_[0] = fds_[1] = -1;
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~MessageSocket() {
    close(fds_[0]);
    close(fds_[1]);
  }
  MessageSocket(const MessageSocket&) = delete;
  MessageSocket& operator=(const MessageSocket&) = delete;

  int write_end() const { return fds_[1]; }
  std::vector<std::string> writes() {
    std::vector<std::string> got;
    static char buf[16384];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) got.emplace_back(buf, static_cast<size_t>(n));
    return got;
  }

 private:
  int fds_[2];
};

// The default output unit, connected as FOR_PRINT (set or not) connects it.
class OutputUnit {
 public:
  explicit OutputUnit(std::optional<std::string> for_print, bool buffered = false) {
    unit.number = kDefaultOutputUnit;
    connection = connect_output_unit(unit, OutputSettings{std::move(for_print), buffered});
  }
  // Connected as to a standard handle, then writing through `handle` (which stays open).
  static void on_handle(OutputUnit& out, int handle) {
    out.unit.handle = handle;
    out.unit.file_type = platform::file_type(handle);
    out.unit.output.cut_after_first_record = false;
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
