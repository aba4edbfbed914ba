// Runs the real jdconvert.exe as a Windows parent does: CreateProcessA with standard handles of
// the test's own (pipes or files), an environment block that holds only what the test chose,
// a time limit, and the whole 32-bit exit status.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jdwin {

enum class Input {
  Pipe,  // the answers written into a pipe whose writing end is then closed
  File,  // the answers in a file of the test's own
};
enum class Output {
  Pipe,  // read back whole by the test
  File,  // a file of the test's own, read back once the program has ended
};

// How long a run may take before the test ends it and fails.
inline constexpr unsigned kTimeLimitMs = 20000;

struct Launch {
  std::string input;
  Input input_kind = Input::Pipe;
  Output output_kind = Output::Pipe;
  Output error_kind = Output::Pipe;
  // What the standard output's file holds before the run: it is opened as it is, not cut.
  std::string output_file_before;
  // Added to a block of the few variables every Windows process has (SystemRoot, PATH, TEMP);
  // nothing else of the test's own environment reaches the program.
  std::map<std::string, std::string> environment;
  std::vector<std::string> arguments;
  std::string working_directory;  // empty: the test's own
  std::string program;            // empty: jdconvert.exe of this build
  unsigned time_limit_ms = kTimeLimitMs;
};

struct Result {
  std::string out;           // the standard output, byte for byte
  std::string err;           // the standard error, byte for byte
  std::uint32_t status = 0;  // GetExitCodeProcess: the whole 32 bits
  bool timed_out = false;    // ended by the test at the time limit (the test has failed)
};

// Runs the program to its end. A failure to start it, or the time limit, fails the test.
Result run(const Launch& options);

// jdconvert.exe of this build, as a Windows path.
std::string program_path();

// A folder of the test's own under the system's temporary folder, removed with everything in
// it (read-only files included) when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);  // empty when the file is not there
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// The system's text for an error code (FormatMessageA, the system's own language), or empty
// when it has none.
std::string system_text(std::uint32_t code);

// What a text-mode stream makes of a text: every LF becomes CR LF.
std::string as_text_stream(const std::string& text);

}  // namespace jdwin
