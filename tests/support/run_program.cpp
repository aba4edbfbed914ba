#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/process_state.h"

namespace jdtest {
namespace {

// The message reads errno, so pass the system call's own result, with no other call in between.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string temp_file_with(const std::string& bytes) {
  std::string path = make_temporary_directory() + "/file";
  write_file(path, bytes);
  return path;
}

// Sets the variable to -1, which the rest of the class takes as closed, so a second call does
// nothing.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Writes to the program's input fail with EPIPE instead of killing the test when it has gone.
class BrokenPipeIgnored {
 public:
  BrokenPipeIgnored() : previous_(::signal(SIGPIPE, SIG_IGN)) {}
  ~BrokenPipeIgnored() { ::signal(SIGPIPE, previous_); }
  BrokenPipeIgnored(const BrokenPipeIgnored&) = delete;
  BrokenPipeIgnored& operator=(const BrokenPipeIgnored&) = delete;

 private:
  void (*previous_)(int);
};

// Fills a pipe until it takes no more; the bytes written.
std::size_t fill_pipe(int fd) {
  // The flags belong to the open pipe, which the child will share, so they are put back: left
  // non-blocking, the program's writes would fail with EAGAIN instead of blocking. A pipe holding
  // 65536 bytes takes 16 chunks, the 17th write fails, and 65536 is returned.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::string chunk(4096, '#');
  std::size_t filled = 0;
  for (ssize_t n; (n = write(fd, chunk.data(), chunk.size())) > 0;) filled += n;
  fcntl(fd, F_SETFL, flags);
  return filled;
}

// Takes `count` bytes out of a pipe, which holds at least that many; the count taken.
std::size_t take_from_pipe(int fd, std::size_t count) {
  char piece[4096];
  std::size_t taken = 0;
  while (taken < count) {
    ssize_t n = read(fd, piece, std::min(sizeof piece, count - taken));
    if (n <= 0) break;
    taken += static_cast<std::size_t>(n);
  }
  return taken;
}

constexpr uid_t kNobody = 65534;

uid_t unprivileged_user() {
  const passwd* nobody = getpwnam("nobody");
  return nobody ? nobody->pw_uid : kNobody;
}

// Far above the ids that accounts are given, and one for each test process running at once.
uid_t user_of_its_own() { return 1500000000u + static_cast<uid_t>(getpid()); }

// A socket that holds `input` for the program and an unread byte of its own; closing the
// other end then resets the connection, so the read after the input fails with ECONNRESET.
int reset_socket_with(const std::string& input) {
  int ends[2];
  check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "socketpair");
  check(write(ends[0], "x", 1) == 1, "write");
  // Nobody reads yet, so the input has to fit in the socket's buffer.
  check(write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size()), "write");
  close(ends[1]);
  return ends[0];
}

// A terminal in raw mode on which `typed` waits to be read; its two sides.
void raw_terminal_with(const std::string& typed, int& master, int& terminal) {
  // The modes are given to openpty(), so they hold before the first byte is typed: none is echoed,
  // translated or kept back until a line end.
  termios raw{};
  cfmakeraw(&raw);
  check(openpty(&master, &terminal, nullptr, &raw, nullptr) == 0, "openpty");
  check(write(master, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size()),
        "type ahead");
}

const char* valgrind_wanted() {
  const char* v = getenv("JDCONVERT_UNDER_VALGRIND");
  return v && *v ? v : nullptr;
}

// valgrind runs programs of this machine's processor only: a cross-built program (run under
// qemu-user) cannot be checked by it, and the memcheck runs are skipped, saying so.
class MemcheckOnNativeBuilds : public ::testing::Environment {
 public:
  void SetUp() override {
    if (JDCONVERT_CROSS_BUILD && valgrind_wanted())
      GTEST_SKIP() << "valgrind cannot run the " JDCONVERT_DEB_ARCHITECTURE
                      " program under emulation: memcheck runs on native builds";
  }
};
// Registered while statics are initialised, before any test runs; googletest owns the object, and
// the pointer exists only to have the call made.
const auto* const kMemcheckOnNativeBuilds =
    ::testing::AddGlobalTestEnvironment(new MemcheckOnNativeBuilds);

// memcheck's findings go to a file of their own, so the program's error stream stays its own.
std::vector<std::string> under_valgrind(const std::string& log_path) {
  // --quiet leaves the log empty when there is nothing to report, and 99 marks a run with errors;
  // finish() tests for both.
  return {"/usr/bin/valgrind",          "--tool=memcheck",       "--quiet",
          "--error-exitcode=99",        "--leak-check=full",     "--errors-for-leak-kinds=definite",
          "--show-leak-kinds=definite", "--log-file=" + log_path};
}

// The pointers lead into the strings themselves, so the vector must outlive them and must not grow
// or change afterwards. The closing null is the end mark execve() needs.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

long deadline_after(int time_limit_ms) { return now_ms() + time_limit_ms; }

// Returns the raw wait status, to be decoded with WIFEXITED and its kin, or -1 when waiting itself
// fails. A deadline already past still gets one look at the child before the kill, so a child that
// has just ended keeps its own status.
int wait_for_child(pid_t pid, long deadline_ms, long* peak_memory_kb) {
  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (now_ms() >= deadline_ms) {
      ADD_FAILURE() << "the child " << pid << " was still running at its time limit; killed";
      kill(pid, SIGKILL);
      // SIGKILL cannot be ignored, so this wait may block; it also reaps the child.
      while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (peak_memory_kb) *peak_memory_kb = usage.ru_maxrss;
  return status;
}

RunningProgram::RunningProgram(const RunOptions& o) : options_(o) {
  deadline_ms_ = deadline_after(o.time_limit_ms);
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2];
  std::string in_path;
  int socket_fd = -1, terminal = -1;
  switch (o.input_kind) {
    case Input::Pipe: check(pipe2(in_pipe, O_CLOEXEC) == 0, "pipe"); break;
    case Input::File: in_path = temp_file_with(o.input); break;
    case Input::ResetSocket: socket_fd = reset_socket_with(o.input); break;
    case Input::RawTerminal: raw_terminal_with(o.input, terminal_, terminal); break;
    case Input::Closed: break;
    case Input::Terminal: ADD_FAILURE() << "a terminal input is a TerminalSession's"; break;
  }
  switch (o.output_kind) {
    case Output::Pipe:
    case Output::PipeWithoutReader: check(pipe2(out_pipe, O_CLOEXEC) == 0, "pipe"); break;
    case Output::File: out_path_ = temp_file_with(o.output_file_before); break;
    case Output::Full: break;
    case Output::Terminal: ADD_FAILURE() << "a terminal output is a TerminalSession's"; break;
  }
  if (o.output_kind == Output::PipeWithoutReader) close_fd(out_pipe[0]);
  if (o.output_pipe_full && out_pipe[1] >= 0) {
    output_filler_ = fill_pipe(out_pipe[1]) - take_from_pipe(out_pipe[0], o.output_pipe_freed);
    output_held_ = true;
  }
  check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");
  if (o.error_kind == Output::File) err_path_ = temp_file_with("");
  if (o.error_pipe_full) {
    error_filler_ = fill_pipe(err_pipe[1]);
    errors_held_ = true;
  }

  std::vector<std::string> env_strings;
  for (const auto& [k, v] : o.environment) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp = pointers_to(env_strings);
  std::vector<std::string> args;
  if (valgrind_wanted() && o.program == JDCONVERT_PROGRAM) {
    const std::string log_directory = make_temporary_directory();
    chmod(log_directory.c_str(), 0777);  // memcheck may run as an unprivileged user
    valgrind_log_ = log_directory + "/memcheck.log";
    args = under_valgrind(valgrind_log_);
  }
  args.push_back(o.program);
  args.insert(args.end(), o.arguments.begin(), o.arguments.end());
  std::vector<char*> argv = pointers_to(args);
  const uid_t user = o.user_of_its_own ? user_of_its_own() : unprivileged_user();

  pid_ = fork();
  check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (o.new_session || o.input_kind == Input::RawTerminal) setsid();
    switch (o.input_kind) {
      case Input::Pipe: dup2(in_pipe[0], 0); break;
      case Input::File: dup2(open(in_path.c_str(), O_RDONLY), 0); break;
      case Input::ResetSocket: dup2(socket_fd, 0); break;
      case Input::RawTerminal:
        dup2(terminal, 0);
        close(terminal);
        close(terminal_);
        break;
      case Input::Closed: close(0); break;
      case Input::Terminal: _exit(127);
    }
    switch (o.output_kind) {
      case Output::Pipe:
      case Output::PipeWithoutReader: dup2(out_pipe[1], 1); break;
      case Output::File: dup2(open(out_path_.c_str(), O_WRONLY), 1); break;
      case Output::Full: dup2(open("/dev/full", O_WRONLY), 1); break;
      case Output::Terminal: _exit(127);
    }
    if (o.errors_join_output)
      dup2(1, 2);
    else if (!err_path_.empty())
      dup2(open(err_path_.c_str(), O_WRONLY), 2);
    else
      dup2(err_pipe[1], 2);
    if (!o.working_directory.empty() && chdir(o.working_directory.c_str()) != 0) _exit(127);
    if (o.address_space_limit != 0) {
      rlimit limit{o.address_space_limit, o.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    if (o.stack_limit != 0) {
      rlimit limit{o.stack_limit, o.stack_limit};
      if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(127);
    }
    if (o.process_limit != 0) {
      rlimit limit{o.process_limit, o.process_limit};
      if (setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(127);
    }
    if (o.file_size_limit != 0) {
      rlimit limit{o.file_size_limit, o.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (o.unprivileged && getuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
      _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  for (int fd : {in_pipe[0], socket_fd, terminal, out_pipe[1], err_pipe[1]})
    if (fd >= 0) close(fd);
  in_fd_ = in_pipe[1];
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  if (o.input_kind == Input::Pipe) pending_input_ = o.input;
}

RunningProgram::~RunningProgram() {
  // A run abandoned before its end is killed and reaped, so no process or zombie outlives the
  // object.
  if (!result_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int* fd : {&in_fd_, &out_fd_, &err_fd_, &terminal_}) close_fd(*fd);
}

void RunningProgram::signal(int signal_number) {
  if (!result_) kill(pid_, signal_number);  // not reaped yet, so the number is still its own
}

void RunningProgram::send(std::string_view bytes) { pending_input_.append(bytes); }

// Bytes still queued are written first; pump() closes the pipe once none are pending.
void RunningProgram::close_input() { options_.input_stays_open = false; }

// Does not block. It reaps the program when it finds it ended, and the stored result answers later
// calls.
bool RunningProgram::ended() {
  if (result_) return true;
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, WNOHANG, &usage) != pid_) return false;
  reap(status, usage.ru_maxrss);
  return true;
}

void RunningProgram::reap(int status, long peak_memory_kb) {
  RunResult r;
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.peak_memory_kb = peak_memory_kb;
  result_ = r;
}

bool RunningProgram::pump(int timeout_ms) {
  if (in_fd_ >= 0 && pending_input_.empty() && !options_.input_stays_open) close_fd(in_fd_);
  const std::size_t out_limit = options_.output_reader_closes_after == SIZE_MAX
                                    ? SIZE_MAX
                                    : options_.output_reader_closes_after + output_filler_;
  if (out_fd_ >= 0 && out_.size() >= out_limit) close_fd(out_fd_);
  pollfd fds[3];
  int n = 0, in_slot = -1, out_slot = -1, err_slot = -1;
  if (in_fd_ >= 0 && !pending_input_.empty()) {
    in_slot = n;
    fds[n++] = {in_fd_, POLLOUT, 0};
  }
  if (out_fd_ >= 0 && !output_held_) {
    out_slot = n;
    fds[n++] = {out_fd_, POLLIN, 0};
  }
  if (err_fd_ >= 0 && !errors_held_) {
    err_slot = n;
    fds[n++] = {err_fd_, POLLIN, 0};
  }
  long left = deadline_ms_ - now_ms();
  if (poll(fds, n, static_cast<int>(std::clamp<long>(left, 0, timeout_ms))) > 0) {
    BrokenPipeIgnored guard;
    if (in_slot >= 0 && fds[in_slot].revents) {
      ssize_t w = (fds[in_slot].revents & POLLOUT)
                      ? write(in_fd_, pending_input_.data(),
                              std::min<std::size_t>(pending_input_.size(), 65536))
                      : -1;
      if (w > 0) pending_input_.erase(0, static_cast<std::size_t>(w));
      if (w < 0) {
        pending_input_.clear();
        close_fd(in_fd_);
      }
    }
    char buf[65536];
    auto drain = [&](int slot, int& fd, std::string& into, std::size_t limit) {
      if (slot < 0 || !(fds[slot].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t r = read(fd, buf, std::min(sizeof buf, limit - into.size()));
      if (r > 0) into.append(buf, static_cast<std::size_t>(r));
      if (r <= 0 || into.size() == limit) close_fd(fd);
    };
    drain(out_slot, out_fd_, out_, out_limit);
    drain(err_slot, err_fd_, err_, SIZE_MAX);
  }
  if (ended()) return false;
  if (now_ms() < deadline_ms_) return true;
  reap(wait_for_child(pid_, now_ms()), 0);  // past its limit: killed, and the test fails
  killed_ = true;
  return false;
}

bool RunningProgram::wait_until_waiting_for_input() {
  // Bytes a pipe holds, whichever end `fd` is; none for a closed one.
  auto unread = [](int fd) {
    int count = 0;
    return fd < 0 ? 0 : ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
  };
  // Asleep with all its input read, and everything it wrote taken in.
  return watch_until([&] {
    return pending_input_.empty() && unread(in_fd_) == 0 && asleep_in_a_read(pid_) &&
           (output_held_ || unread(out_fd_) == 0) && (errors_held_ || unread(err_fd_) == 0);
  });
}

bool RunningProgram::wait_until_waiting_or_ended() {
  return watch_until([this] { return asleep_in_a_read(pid_); });
}

bool RunningProgram::wait_for_output(std::string_view text) {
  return watch_until([&] { return out_.find(text) != std::string::npos; });
}

bool RunningProgram::wait_until_ended() {
  while (pump(50)) {
  }
  return result_ && !killed_;
}

bool RunningProgram::wait_until_asleep_in(long system_call, std::string_view text) {
  return watch_until([&] {
    return err_.find(text) != std::string::npos && a_thread_sleeps_in(pid_, system_call);
  });
}

std::string without_emulator_note(std::string err, int signal) {
  if (!JDCONVERT_CROSS_BUILD || signal == 0) return err;
  // Removed only as a whole last line: "abc\n" followed by the note's line becomes "abc\n", while
  // the same words inside a line or before further lines stay.
  std::size_t at = err.rfind("qemu: uncaught target signal ");
  if (at != std::string::npos && (at == 0 || err[at - 1] == '\n') &&
      err.find('\n', at) == err.size() - 1)
    err.erase(at);
  return err;
}

RunResult RunningProgram::finish() {
  close_input();
  output_held_ = errors_held_ = false;
  while (!ended() && pump(50)) {
  }
  // What the program left in its pipes, unless something else still holds them open.
  while ((out_fd_ >= 0 || err_fd_ >= 0) && now_ms() < deadline_ms_) pump(50);
  close_fd(terminal_);
  RunResult r = *result_;
  r.out = out_.substr(std::min(output_filler_, out_.size()));
  r.err = without_emulator_note(err_.substr(std::min(error_filler_, err_.size())), r.signal);
  if (!out_path_.empty()) r.out = read_file(out_path_);
  if (!err_path_.empty()) r.err = without_emulator_note(read_file(err_path_), r.signal);
  if (!valgrind_log_.empty()) {
    std::string findings = read_file(valgrind_log_);
    if (!findings.empty() || r.exit_status == 99) ADD_FAILURE() << "memcheck:\n" << findings;
  }
  return r;
}

RunResult run_program(const RunOptions& options) { return RunningProgram(options).finish(); }

bool memory_is_instrumented() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return valgrind_wanted() != nullptr;
}

bool can_run_unprivileged() {
  if (getuid() != 0) return true;
  if (getpwnam("nobody") == nullptr) return false;
  // The user must reach the program: every directory on its path searchable by others.
  std::string path = JDCONVERT_PROGRAM;
  // For "/a/b/prog" this tests "/a", "/a/b" and then the whole path, where find() gives npos; the
  // root itself is skipped.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    struct stat info {};
    if (stat(path.substr(0, slash).c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return false;
    if (slash == std::string::npos) return true;
  }
}

namespace {

// The directories this test process made, removed with everything in them when it exits. A
// forked child that exits normally is not their owner and leaves them alone.
struct TemporaryDirectories {
  pid_t owner = getpid();
  std::vector<std::string> paths;
  ~TemporaryDirectories() {
    if (getpid() != owner) return;
    std::error_code ignored;
    for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
  }
};

TemporaryDirectories& temporary_directories() {
  // Built at first use, so directories can be made even while other statics are being initialised.
  static TemporaryDirectories directories;
  return directories;
}

}  // namespace

std::string make_temporary_directory() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/jdconvert-test-XXXXXX";
  // mkdtemp() writes the final name over the X's, so tmpl is the real path from here on.
  check(mkdtemp(tmpl.data()) != nullptr, "mkdtemp");
  temporary_directories().paths.push_back(tmpl);
  return tmpl;
}

}  // namespace jdtest
