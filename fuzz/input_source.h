// Puts a fuzzer's bytes where the default input unit reads them: standard input redirected
// from a file or from a pipe (read one byte a call), or the file that FOR_READ names (read
// in chunks), or FOR_READ naming CONIN$ on a pipe (the standard input again, read one byte a
// call). The descriptors are made once per process. The file that FOR_READ names holds the
// bytes and is read through the system; on the standard input, the platform's read takes
// them from memory (the fuzz build's FuzzInput), while the descriptor stays a real file or
// pipe for every other question the program asks about it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/file_io.h"
#include "platform/process/test_hooks.h"

namespace jdfuzz {

enum class InputWay : std::uint8_t {
  StandardInputFile,
  StandardInputPipe,
  ForReadFile,
  ForReadConsolePipe
};
inline constexpr int kInputWays = 4;

class InputSource {
 public:
  // The bytes must stay alive and unchanged until the source is destroyed.
  InputSource(InputWay way, const std::uint8_t* bytes, std::size_t size);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

 private:
  jd::platform::FuzzInput input_;
};

// Standard output to /dev/null, for the records of the dialogue, and the platform's writes
// to it discarded before they reach the system; once per process. The error stream stays
// real, so that a report shows when a finding is run again by hand.
void discard_standard_output();

// Leaves PATH alone in the environment (the sanitizers find their symbolizer through it):
// the program looks its variables up at every run, and the fuzzer's own environment would
// only make each lookup longer. Once per process, before the first input.
void leave_only_path_in_environment();

}  // namespace jdfuzz
