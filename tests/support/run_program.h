// Runs the real jdconvert the way people do, and captures what it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jdtest {

enum class InputKind {
  Pipe,
  File,
  Closed,
  ResetSocket,  // a socket that delivers the input, then fails the next read (ECONNRESET)
};
enum class OutputKind { Pipe, File };

struct RunOptions {
  std::string input;                       // bytes for standard input
  InputKind input_kind = InputKind::Pipe;  // how standard input reaches the program
  OutputKind output_kind = OutputKind::Pipe;
  std::map<std::string, std::string> environment;  // added to a clean environment
  std::vector<std::string> arguments;
  std::string working_directory;  // empty: the test's own
  std::string program = JDCONVERT_PROGRAM;
  // The reader of a standard output pipe closes its end after this many bytes.
  std::size_t output_reader_closes_after = SIZE_MAX;
  bool unprivileged = false;              // when the tests run as root, run as the user nobody
  std::uint64_t address_space_limit = 0;  // the program's RLIMIT_AS in bytes; 0: as inherited
};

struct RunResult {
  std::string out;          // standard output, byte for byte
  std::string err;          // standard error, byte for byte
  int exit_status = -1;     // the exit status, or -1 when ended by a signal
  int signal = 0;           // the signal that ended it, 0 when it exited
  long peak_memory_kb = 0;  // the largest resident set the program had (ru_maxrss)
};

// With JDCONVERT_UNDER_VALGRIND set, the program (when it is jdconvert itself) runs under
// valgrind's memcheck, and any error or definite leak it finds fails the test.
RunResult run_program(const RunOptions& options);

// True when the program runs under valgrind, or the tests under AddressSanitizer: peak
// memory and address-space limits then say nothing about the program itself.
bool memory_is_instrumented();

// True when run_program can make the program an unprivileged user (or already is one).
bool can_run_unprivileged();

// A fresh directory under the system's temporary directory; it and everything in it are
// removed when the test process that made it exits.
std::string make_temporary_directory();

// The state letter of a process's main thread as /proc shows it (S waiting, T stopped, ...);
// '?' when the process is not there.
char main_thread_state(int pid);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// The record the program writes for a text line: a blank, the text, CR LF.
std::string record(const std::string& text);

}  // namespace jdtest
