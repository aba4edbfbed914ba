// Runs the real jdconvert.exe as a Windows parent does: CreateProcessA with standard handles of
// the test's own (pipes or files), an environment block that holds only what the test chose,
// a time limit, and the whole 32-bit exit status.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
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
  // A pipe input stays open after the answers until the run is finished, as when the program
  // that feeds it still runs.
  bool input_stays_open = false;
  // The program is attached to the test's console (see ConsoleForEvents), so that console
  // control events reach it; otherwise it has none.
  bool on_the_console = false;
};

struct Result {
  std::string out;           // the standard output, byte for byte
  std::string err;           // the standard error, byte for byte
  std::uint32_t status = 0;  // GetExitCodeProcess: the whole 32 bits
  bool timed_out = false;    // ended by the test at the time limit (the test has failed)
};

// The program, started and watched while it runs. One still running when the object goes is
// ended by the test.
class RunningProgram {
 public:
  explicit RunningProgram(const Launch& options);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const;
  std::uint32_t process_id() const;
  // Until `text` has reached the standard output pipe; false when the program ends or the
  // time limit comes first.
  bool wait_for_output(const std::string& text);
  // Until the program has ended, its input left as it is; false when the time limit comes
  // first.
  bool wait_until_ended();
  // Waits until the program has read every byte of an input pipe (false at the time limit,
  // when the program has ended, or when the input is no pipe).
  bool wait_until_input_taken();
  // Closes the input, waits for the end within the time limit, and gives what the run showed.
  // The time limit fails the test.
  Result finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Runs the program to its end. A failure to start it, or the time limit, fails the test.
Result run(const Launch& options);

// A console of the test's own, for console control events: the test process leaves the one
// it has (under wine, none that events reach) and makes a new one, which the programs started
// with on_the_console share. The test itself takes no event while the object lives.
class ConsoleForEvents {
 public:
  ConsoleForEvents();
  ~ConsoleForEvents();
  ConsoleForEvents(const ConsoleForEvents&) = delete;
  ConsoleForEvents& operator=(const ConsoleForEvents&) = delete;

  bool ready() const { return ready_; }
  // Sends the event (CTRL_C_EVENT, CTRL_BREAK_EVENT) to every process on the console; false,
  // with the system's code in `error`, when the system refuses.
  bool send(std::uint32_t event, std::uint32_t& error);

 private:
  bool ready_ = false;
  void* saved_[3] = {};  // the standard handles as they were
};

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
