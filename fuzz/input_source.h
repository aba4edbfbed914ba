// Puts a fuzzer's bytes where the default input unit reads them, through the platform's own
// handles: standard input redirected from a file or from a pipe (read one byte a call), or
// the file that FOR_READ names (read in chunks), or FOR_READ naming CONIN$ on a pipe (the
// standard input again, read one byte a call).
#pragma once

#include <cstddef>
#include <cstdint>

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
  // The bytes stay readable until the source is destroyed; a pipe holds at most 64 KiB of
  // them (the rest is dropped), since nobody writes it while the statement reads.
  InputSource(InputWay way, const std::uint8_t* bytes, std::size_t size);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

 private:
  int held_ = -1;  // the memory file behind FOR_READ
};

// Standard output to /dev/null, for the records of the dialogue; once per process.
void discard_standard_output();

}  // namespace jdfuzz
