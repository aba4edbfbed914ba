// Runs the real jdconvert on a pseudo-terminal, as a user at a keyboard would.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"

namespace jdtest {

struct TerminalOptions {
  std::map<std::string, std::string> environment;  // added to a clean environment
  bool error_to_pipe = true;  // standard error to a pipe of its own, else to the terminal
  // Where standard output goes: the terminal, a pipe, a pipe without reader, or /dev/full.
  Output output = Output::Terminal;
  bool ignore_interrupt = false;        // start the program with SIGINT ignored, as nohup does
  std::vector<int> ignored_signals;     // further signals the program starts with ignored
  std::vector<int> blocked_signals;     // signals the program starts with blocked
  std::vector<int> closed_descriptors;  // closed when the program starts (0, 1 or 2)
  // Standard output to a second terminal of its own, read back as `out`: the program writes
  // to a terminal, and its bytes are not mixed with the echo of what is typed.
  bool output_to_terminal = false;
  // The standard input is the terminal opened for reading only, as `jdconvert </dev/tty`.
  bool input_read_only = false;
  // The program runs as a shell's job: in a process group of its own that is the terminal's
  // foreground, under a session leader that waits for it, so that the stop signal stops it.
  bool job_control = false;
  std::string program = JDCONVERT_PROGRAM;
  std::vector<std::string> arguments;  // after the program's name
  // Changes the terminal's modes before the program starts, as the user's stty would.
  std::function<void(termios&)> stty;
};

class TerminalSession {
 public:
  // Starts the program on a new terminal whose output post-processing is off, so the
  // bytes the program writes are read back unchanged (the typed echo is mixed in).
  explicit TerminalSession(const TerminalOptions& options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads the terminal until what it showed contains `text` (on the screen, from its byte
  // `from` on); false after the timeout.
  bool wait_for(std::string_view text, int timeout_ms = 10000, std::size_t from = 0);
  // Types bytes at the keyboard ("2007\n", or "\x03" for the interrupt key).
  void type(std::string_view bytes);
  // Closes the terminal, as when its window goes away.
  void hang_up();
  // Waits for the program to end; the result holds the terminal's text as `out` (unless
  // stdout went elsewhere) and the error pipe's bytes as `err`.
  RunResult finish(int timeout_ms = 10000);

  const std::string& screen() const { return screen_; }
  // The program's process (under job control, not its session leader's).
  pid_t pid() const { return program_pid_; }

  // The terminal's modes before the program started, and now (also after it has ended);
  // nothing once the terminal has hung up.
  const termios& modes_at_start() const { return modes_at_start_; }
  std::optional<termios> modes() const;

 private:
  void pump(int timeout_ms);
  int master_ = -1;
  int observer_ = -1;  // a second descriptor of the terminal, for its modes after the end
  int err_fd_ = -1;
  int out_fd_ = -1;
  pid_t pid_ = -1;  // the child that is waited for
  pid_t program_pid_ = -1;
  termios modes_at_start_{};
  std::string screen_;
  std::string err_;
  std::string out_;
};

// Whether two sets of terminal modes are the same: flags, control characters and speeds.
bool same_modes(const termios& a, const termios& b);

}  // namespace jdtest
