// Runs the real jdconvert the way people do, and captures what it shows: one vocabulary for
// where the input comes from and the output goes, the environment, the time limit and the
// result, on every system. The POSIX form (run_program.cpp) forks and execs the program; the
// Windows form (windows/run_program.cpp) starts jdconvert.exe with CreateProcessA, as a Windows
// parent does. What one system alone can do is said where it is declared; the other system's
// form fails the test that asks it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jdtest {

// Where the standard input comes from.
enum class Input {
  Pipe,
  File,
  Closed,       // POSIX: no descriptor 0 at all
  ResetSocket,  // POSIX: a socket that delivers the input, then fails the next read (ECONNRESET)
  RawTerminal,  // POSIX: a terminal in raw mode on which the input was typed ahead; the program
                // is the leader of a session of its own, whose controlling terminal that is
  Terminal,     // the pseudo-terminal of a TerminalSession, typed at (support/terminal_session.h)
};
// Where the standard output, or the standard error, goes.
enum class Output {
  Pipe,
  File,               // a file of the test's own, read back once the program has ended
  Full,               // POSIX: /dev/full, every write fails with ENOSPC
  PipeWithoutReader,  // POSIX: a pipe whose reader has gone, every write fails with EPIPE
  Terminal,           // the pseudo-terminal of a TerminalSession
};

// How long a child may run before the test kills it and fails: long enough for a loaded
// machine, valgrind or wine, short enough that a hang fails a test instead of stalling the suite.
inline constexpr int kTimeLimitMs = 60000;

struct RunOptions {
  std::string input;               // bytes for standard input
  Input input_kind = Input::Pipe;  // how standard input reaches the program
  // A pipe input stays open after `input`, until close_input() or the end of the run, as
  // when the program that feeds it still runs.
  bool input_stays_open = false;
  Output output_kind = Output::Pipe;
  // What the standard output's file holds before the run: it is opened as it is, not cut.
  std::string output_file_before;
  Output error_kind = Output::Pipe;  // Pipe or File
  // POSIX: the output pipe starts full (the test's own bytes, output_filler() of them) and is
  // not read until release_output(): the program's writes wait.
  bool output_pipe_full = false;
  // Of that full pipe, this many first bytes are taken before the program starts (a multiple
  // of 4096 frees whole pages): room that a long write may take in part before it waits.
  std::size_t output_pipe_freed = 0;
  // POSIX: the error pipe starts full in the same way, and is not read until release_errors().
  bool error_pipe_full = false;
  // POSIX: the standard error is the standard output's pipe (2>&1); nothing reaches err.
  bool errors_join_output = false;
  // Added to a clean environment (on Windows, to a block of the few variables every Windows
  // process has: SystemRoot, PATH, TEMP and their like).
  std::map<std::string, std::string> environment;
  std::vector<std::string> arguments;
  std::string working_directory;  // empty: the test's own
  // POSIX: the program leads a session of its own, without a controlling terminal: /dev/tty
  // then answers ENXIO, whatever terminal the tests run on.
  bool new_session = false;
  std::string program = JDCONVERT_PROGRAM;
  // POSIX: the reader of a standard output pipe closes its end after this many bytes.
  std::size_t output_reader_closes_after = SIZE_MAX;
  bool unprivileged = false;  // POSIX: when the tests run as root, run as the user nobody
  // With `unprivileged`, as root: a user id of the run's own instead of nobody, which no
  // account and no other process has, so that a limit on the user's processes counts this
  // run alone, whatever else runs as nobody beside it.
  bool user_of_its_own = false;
  std::uint64_t address_space_limit = 0;  // POSIX: its RLIMIT_AS in bytes; 0: as inherited
  std::uint64_t stack_limit = 0;          // POSIX: its RLIMIT_STACK in bytes; 0: as inherited
  // POSIX: its RLIMIT_NPROC, which also bounds the threads it may start (it binds an
  // unprivileged user only); 0: as inherited.
  std::uint64_t process_limit = 0;
  std::uint64_t file_size_limit = 0;  // POSIX: its RLIMIT_FSIZE in bytes; 0: as inherited
  // Windows: the program is attached to the test's console (ConsoleForEvents of
  // tests/windows/windows_system.h), so that console control events reach it; otherwise it
  // has none.
  bool on_the_console = false;
  int time_limit_ms = kTimeLimitMs;
};

struct RunResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
  // The exit status: on POSIX its 8 bits, or -1 when a signal ended the program; on Windows
  // GetExitCodeProcess's whole 32 bits, taken as an int (see exit_status_of below).
  int exit_status = -1;
  int signal = 0;           // POSIX: the signal that ended it, 0 when it exited
  long peak_memory_kb = 0;  // POSIX: the largest resident set the program had (ru_maxrss)
};

// A Windows exit status, a 32-bit value such as 0xC0000018, as RunResult::exit_status holds it.
constexpr int exit_status_of(std::uint32_t status) { return static_cast<int>(status); }

// The program, started and then watched while it runs: the test sends input and signals when
// it chooses, and waits for the end within the time limit. A program still running when the
// limit is reached, or when the object goes, is killed; the limit fails the test.
class RunningProgram {
 public:
  explicit RunningProgram(const RunOptions& options);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Ends a pipe input that stays open: the program reads its end after what it was sent.
  void close_input();
  // Until `text` has reached the standard output; false when the program ends or the time
  // limit comes first.
  bool wait_for_output(std::string_view text);
  // Until the program has ended (false when the time limit came first and killed it), its
  // input left as it is.
  bool wait_until_ended();
  // Closes the input, takes in the rest of the output and waits for the end.
  RunResult finish();

#if defined(_WIN32)
  bool started() const;
  std::uint32_t process_id() const;
  // Until the program has read every byte of an input pipe (false at the time limit, when the
  // program has ended, or when the input is no pipe).
  bool wait_until_input_taken();
#else
  pid_t pid() const { return pid_; }
  // Sends the program a signal, unless it has already ended.
  void signal(int signal_number);
  void send(std::string_view bytes);  // more input for a pipe that stays open
  // Reads the output pipe from now on (after output_pipe_full).
  void release_output() { output_held_ = false; }
  void release_errors() { errors_held_ = false; }
  // The bytes an output_pipe_full pipe started with: out() begins with them.
  std::size_t output_filler() const { return output_filler_; }

  // Takes in what the program writes until `done()` holds; false when the program ends or
  // the time limit comes first.
  template <typename Condition>
  bool watch_until(Condition done) {
    while (!done()) {
      if (!pump(10) && !done()) return false;
    }
    return true;
  }
  // Until the program waits for input: its main thread asleep with every byte sent read.
  bool wait_until_waiting_for_input();
  // Until the program has ended or waits for input, whichever comes first; true when it waits.
  bool wait_until_waiting_or_ended();
  // Until `text` has reached its standard error and a thread of the program sleeps in the
  // system call `system_call` (SYS_write: a write that cannot go on).
  bool wait_until_asleep_in(long system_call, std::string_view text);

  const std::string& out() const { return out_; }  // what the pipes brought so far
  const std::string& err() const { return err_; }
#endif

 private:
#if defined(_WIN32)
  struct State;
  std::unique_ptr<State> state_;
#else
  bool pump(int timeout_ms);  // false once the program has ended or the time ran out
  bool ended();
  void reap(int status, long peak_memory_kb);

  RunOptions options_;
  pid_t pid_ = -1;
  int in_fd_ = -1, out_fd_ = -1, err_fd_ = -1, terminal_ = -1;
  std::string pending_input_;
  bool output_held_ = false, errors_held_ = false;
  std::size_t output_filler_ = 0, error_filler_ = 0;
  std::string out_path_, err_path_, valgrind_log_;
  std::string out_, err_;
  long deadline_ms_ = 0;
  bool killed_ = false;  // by its time limit
  std::optional<RunResult> result_;
#endif
};

// Runs the program to its end with the options' input. With JDCONVERT_UNDER_VALGRIND set, the
// program (when it is jdconvert itself) runs under valgrind's memcheck, and any error or
// definite leak it finds fails the test.
RunResult run_program(const RunOptions& options);

#if !defined(_WIN32)
// Waits for the child `pid` to end before `deadline_ms` (on the steady clock, in
// milliseconds); one still running then is killed and the test fails. Its wait status.
int wait_for_child(pid_t pid, long deadline_ms, long* peak_memory_kb = nullptr);
long deadline_after(int time_limit_ms);

// True when the program runs under valgrind, or the tests under AddressSanitizer: peak
// memory and address-space limits then say nothing about the program itself.
bool memory_is_instrumented();

// What a program's standard error received, without the line qemu-user adds there for a
// program that a signal ended ("qemu: uncaught target signal 11 (Segmentation fault) - core
// dumped"), which is the emulator's, not the program's. Unchanged in a native build.
std::string without_emulator_note(std::string err, int signal);

// True when run_program can make the program an unprivileged user (or already is one).
bool can_run_unprivileged();
#endif

// A fresh directory under the system's temporary directory; it and everything in it are
// removed when the test process that made it exits.
std::string make_temporary_directory();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// The record the program writes for a text line: a blank, the text, CR LF.
std::string record(const std::string& text);

}  // namespace jdtest
