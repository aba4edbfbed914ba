// Input units that read from a file or a pipe holding given bytes, for statements run in
// the test's own process.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "console/input_statement.h"
#include "console/perform_input_statement.h"
#include "console/read_record.h"
#include "console/unit_block.h"
#include "platform/files/file_type.h"

namespace jd::test {

// A descriptor of an unlinked temporary file holding `bytes`, read from its start.
inline int file_holding(const std::string& bytes) {
  char name[] = "/tmp/jdconvert-input-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return -1;
  unlink(name);
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The read end of a pipe that holds `bytes` (at most the pipe's capacity) and whose
// writer has gone.
inline int pipe_holding(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  bool whole = bytes.empty() ||
               write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  (void)whole;  // a short write shows as a wrong value in the test
  close(fds[1]);
  return fds[0];
}

struct OnStandardInput {};
inline constexpr OnStandardInput kOnStandardInput;

// A connected default input unit on a descriptor that the test hands over; or on the
// standard input, which that descriptor stands in for during the unit's life.
class InputUnit {
 public:
  explicit InputUnit(int fd, const char* file_name = "CONIN$") : fd_(fd) { begin(fd, file_name); }
  InputUnit(int fd, OnStandardInput) : saved_standard_input_(dup(0)) {
    dup2(fd, 0);
    close(fd);
    begin(0, "CONIN$");
  }
  ~InputUnit() {
    if (fd_ >= 0) close(fd_);
    if (saved_standard_input_ >= 0) {
      dup2(saved_standard_input_, 0);
      close(saved_standard_input_);
    }
  }
  InputUnit(const InputUnit&) = delete;
  InputUnit& operator=(const InputUnit&) = delete;

  RuntimeCondition read(std::int32_t& v) { return perform_input_statement(unit, InputItem::of(v)); }
  RuntimeCondition read(float& v) { return perform_input_statement(unit, InputItem::of(v)); }
  RuntimeCondition read(double& v) { return perform_input_statement(unit, InputItem::of(v)); }
  RuntimeCondition read(std::string& text) {
    return perform_input_statement(unit, InputItem::of_text(text.data(), text.size()));
  }

  // The current record, as read_record left it.
  std::string record() const {
    return std::string(unit.input.record.data() + unit.input.record_start,
                       unit.input.record_end - unit.input.record_start);
  }

  UnitBlock unit;

 private:
  void begin(int fd, const char* file_name) {
    unit.number = kDefaultInputUnit;
    unit.file_name = file_name;
    unit.handle = fd;
    unit.file_type = platform::file_type(fd);
    unit.connected = begin_input_records(unit) == kNoCondition;
  }

  int fd_ = -1;
  int saved_standard_input_ = -1;
};

// A unit on the descriptor itself, or on the standard input in its place.
inline std::unique_ptr<InputUnit> input_unit(int fd, bool on_standard_input) {
  return on_standard_input ? std::make_unique<InputUnit>(fd, kOnStandardInput)
                           : std::make_unique<InputUnit>(fd);
}

// Puts a descriptor in the place of the standard input for the life of the object.
class AsStandardInput {
 public:
  explicit AsStandardInput(int fd) : saved_(dup(0)) { dup2(fd, 0); }
  ~AsStandardInput() {
    dup2(saved_, 0);
    close(saved_);
  }
  AsStandardInput(const AsStandardInput&) = delete;
  AsStandardInput& operator=(const AsStandardInput&) = delete;

 private:
  int saved_;
};

}  // namespace jd::test

namespace jd::test {

// One statement on fresh input: its condition and what the item then holds.
template <typename T>
struct Read {
  RuntimeCondition condition;
  T item;
};

template <typename T>
Read<T> read_one(const std::string& input, T item) {
  InputUnit in(pipe_holding(input));
  RuntimeCondition condition = in.read(item);
  return {condition, item};
}

inline Read<std::string> read_text(const std::string& input, std::size_t length) {
  return read_one(input, std::string(length, '#'));
}

}  // namespace jd::test
