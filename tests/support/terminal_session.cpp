#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace jdtest {

namespace {

// The session leader of a job-control run, as a shell is: the program runs in a process
// group of its own that owns the terminal, and the leader ends as the program ended. Its
// pid is written to `report`.
[[noreturn]] void run_as_job(char* const argv[], char* const envp[], int report) {
  pid_t job = fork();
  if (job == 0) {
    // Parent and child both call setpgid, so the group exists whichever runs first. The child is
    // still a background group here, and tcsetpgrp would stop it with SIGTTOU were that not
    // ignored for the moment.
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  setpgid(job, job);
  [[maybe_unused]] ssize_t written = write(report, &job, sizeof job);
  close(report);
  int status = 0;
  for (;;) {
    // WUNTRACED also reports stops; those go round the loop again, so the leader outlives a
    // suspended job and ends only with it.
    pid_t done = waitpid(job, &status, WUNTRACED);
    if (done == job && !WIFSTOPPED(status)) break;
    if (done < 0 && errno != EINTR) _exit(127);
  }
  // The leader dies of the job's own signal so that finish() sees the same status as without job
  // control. The default action is restored first because the leader may have inherited the signal
  // as ignored.
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

void close_on_exec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

}  // namespace

TerminalSession::TerminalSession(const TerminalOptions& o) {
  int err_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, job_pipe[2] = {-1, -1};
  const bool output_to_pipe = o.output == Output::Pipe || o.output == Output::PipeWithoutReader;
  if (o.error_to_pipe && pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (output_to_pipe && pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (o.output == Output::PipeWithoutReader) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  if (o.job_control && pipe2(job_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int output_terminal = -1;
  if (o.output_to_terminal) {
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&out_fd_, &output_terminal, nullptr, &raw, nullptr) != 0)
      throw std::runtime_error("openpty");
    close_on_exec(out_fd_);
  }
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : o.environment) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings{o.program};
  arg_strings.insert(arg_strings.end(), o.arguments.begin(), o.arguments.end());
  std::vector<char*> args;
  for (auto& s : arg_strings) args.push_back(s.data());
  args.push_back(nullptr);
  char** argv = args.data();

  termios settings{};
  cfmakeraw(&settings);
  settings.c_lflag |= ICANON | ECHO | ISIG;  // a line-editing terminal with its signal keys
  settings.c_iflag |= ICRNL;
  settings.c_cc[VINTR] = 0x03;
  settings.c_cc[VQUIT] = 0x1c;
  settings.c_cc[VEOF] = 0x04;
  settings.c_cc[VMIN] = 1;
  if (o.stty) o.stty(settings);
  int terminal = -1;
  if (openpty(&master_, &terminal, nullptr, &settings, nullptr) != 0)
    throw std::runtime_error("openpty");
  close_on_exec(master_);
  tcgetattr(terminal, &modes_at_start_);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    login_tty(terminal);
    if (o.input_read_only) dup2(open("/dev/tty", O_RDONLY), 0);
    if (o.error_to_pipe) dup2(err_pipe[1], 2);
    if (output_to_pipe) dup2(out_pipe[1], 1);
    if (o.output == Output::Full) dup2(open("/dev/full", O_WRONLY), 1);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, o.ignore_interrupt ? SIG_IGN : SIG_DFL);
    for (int ignored : o.ignored_signals) signal(ignored, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : o.blocked_signals) sigaddset(&blocked, signal_number);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    for (int fd : o.closed_descriptors) close(fd);
    if (o.output_to_terminal) dup2(output_terminal, 1);
    if (o.job_control) run_as_job(argv, envp.data(), job_pipe[1]);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(terminal);
  if (output_terminal >= 0) close(output_terminal);
  observer_ = fcntl(master_, F_DUPFD_CLOEXEC, 0);
  program_pid_ = pid_;
  if (o.job_control) {
    close(job_pipe[1]);
    if (read(job_pipe[0], &program_pid_, sizeof program_pid_) != sizeof program_pid_)
      program_pid_ = -1;
    close(job_pipe[0]);
  }
  if (o.error_to_pipe) {
    close(err_pipe[1]);
    err_fd_ = err_pipe[0];
  }
  if (output_to_pipe) {
    close(out_pipe[1]);
    out_fd_ = out_pipe[0];
  }
}

TerminalSession::~TerminalSession() {
  if (program_pid_ > 0 && program_pid_ != pid_) kill(program_pid_, SIGKILL);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, observer_, err_fd_, out_fd_})
    if (fd >= 0) close(fd);
}

void TerminalSession::pump(int timeout_ms) {
  pollfd fds[3];
  int n = 0;
  // Maps each packed poll slot to its stream. With err_fd_ at -1, for example, slot 1 holds
  // out_fd_ and fds_src[1] is 2.
  int fds_src[3];
  if (master_ >= 0) {
    fds_src[n] = 0;
    fds[n++] = {master_, POLLIN, 0};
  }
  if (err_fd_ >= 0) {
    fds_src[n] = 1;
    fds[n++] = {err_fd_, POLLIN, 0};
  }
  if (out_fd_ >= 0) {
    fds_src[n] = 2;
    fds[n++] = {out_fd_, POLLIN, 0};
  }
  if (n == 0 || poll(fds, n, timeout_ms) <= 0) return;
  char buf[65536];
  for (int i = 0; i < n; ++i) {
    // Hang-up and error events lead to a read as well, which is how the end of a stream is
    // noticed.
    if (!fds[i].revents) continue;
    int& fd = fds_src[i] == 0 ? master_ : fds_src[i] == 1 ? err_fd_ : out_fd_;
    std::string& into = fds_src[i] == 0 ? screen_ : fds_src[i] == 1 ? err_ : out_;
    ssize_t r = read(fd, buf, sizeof buf);
    if (r > 0)
      into.append(buf, static_cast<size_t>(r));
    else if (r == 0 || errno != EINTR) {
      close(fd);
      fd = -1;
    }  // EIO once the child is gone
  }
}

// `from` applies to the screen only; out_ is searched from its start. The remaining time is
// recomputed each round, since pump() returns as soon as some data arrives.
bool TerminalSession::wait_for(std::string_view text, int timeout_ms, std::size_t from) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (screen_.find(text, from) == std::string::npos && out_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0 || (master_ < 0 && out_fd_ < 0)) return false;
    pump(static_cast<int>(left));
  }
  return true;
}

void TerminalSession::type(std::string_view bytes) {
  if (master_ < 0) return;
  size_t done = 0;
  // A write may take only part of the bytes, so the rest is sent from `done` on; an error other
  // than EINTR drops what remains.
  while (done < bytes.size()) {
    ssize_t w = write(master_, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    done += static_cast<size_t>(w);
  }
}

// Both descriptors refer to the same master, and the terminal hangs up only when the last one is
// closed.
void TerminalSession::hang_up() {
  for (int* fd : {&master_, &observer_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

std::optional<termios> TerminalSession::modes() const {
  termios now{};
  if (observer_ < 0 || tcgetattr(observer_, &now) != 0) return std::nullopt;
  return now;
}

bool same_modes(const termios& a, const termios& b) {
  // Compared by field, since a bytewise comparison would also count padding.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

RunResult TerminalSession::finish(int timeout_ms) {
  RunResult r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    // Polls without blocking and pumps in between: a program blocked on a full pipe or terminal
    // could never end if nobody read its output.
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    // pid_ is still set when this throws, so the destructor kills and reaps the child.
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the program hung");
    pump(50);
  }
  pid_ = -1;
  while (master_ >= 0 || err_fd_ >= 0 || out_fd_ >= 0) {
    int before = master_ + err_fd_ + out_fd_;
    pump(200);
    if (master_ + err_fd_ + out_fd_ == before) break;  // nothing more to read
  }
  r.out = out_fd_ >= 0 || !out_.empty() ? out_ : screen_;
  // The signal is settled before the error text is filtered, which depends on it. A program ended
  // by SIGINT gives signal 2 and leaves exit_status at -1.
  if (WIFEXITED(status))
    r.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    r.signal = WTERMSIG(status);
  r.err = without_emulator_note(err_, r.signal);
  return r;
}

}  // namespace jdtest
