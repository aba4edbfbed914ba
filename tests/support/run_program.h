// Runs the real jdconvert the way people do, and captures what it shows.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jdtest {

enum class InputKind { Pipe, File, Closed };
enum class OutputKind { Pipe, File };

struct RunOptions {
  std::string input;                      // bytes for standard input
  InputKind input_kind = InputKind::Pipe; // how standard input reaches the program
  OutputKind output_kind = OutputKind::Pipe;
  std::map<std::string, std::string> environment;  // added to a clean environment
  std::vector<std::string> arguments;
  std::string working_directory;          // empty: the test's own
  std::string program = JDCONVERT_PROGRAM;
};

struct RunResult {
  std::string out;   // standard output, byte for byte
  std::string err;   // standard error, byte for byte
  int exit_status = -1;  // the exit status, or -1 when ended by a signal
  int signal = 0;        // the signal that ended it, 0 when it exited
};

RunResult run_program(const RunOptions& options);

// A fresh directory under the system's temporary directory, removed by the caller if wanted.
std::string make_temporary_directory();
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// The record the program writes for a text line: a blank, the text, CR LF.
std::string record(const std::string& text);

}  // namespace jdtest
