#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace jdtest {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

std::string temp_file_with(const std::string& bytes) {
  std::string path = make_temporary_directory() + "/file";
  write_file(path, bytes);
  return path;
}

// Reads stdout and stderr pipes and feeds stdin until the child is done with them.
void pump(int in_fd, const std::string& input, int out_fd, std::string& out, size_t out_limit,
          int err_fd, std::string& err) {
  size_t sent = 0;
  if (in_fd >= 0 && input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  if (out_fd >= 0 && out_limit == 0) {
    close(out_fd);
    out_fd = -1;
  }
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int in_slot = -1, out_slot = -1, err_slot = -1;
    if (in_fd >= 0) {
      in_slot = n;
      fds[n++] = {in_fd, POLLOUT, 0};
    }
    if (out_fd >= 0) {
      out_slot = n;
      fds[n++] = {out_fd, POLLIN, 0};
    }
    if (err_fd >= 0) {
      err_slot = n;
      fds[n++] = {err_fd, POLLIN, 0};
    }
    if (poll(fds, n, 30000) <= 0) throw std::runtime_error("the program hung");
    char buf[65536];
    auto drain = [&](int slot, int& fd, std::string& into, size_t limit) {
      if (slot < 0 || !(fds[slot].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t r = read(fd, buf, std::min(sizeof buf, limit - into.size()));
      if (r > 0) into.append(buf, static_cast<size_t>(r));
      if (r <= 0 || into.size() == limit) {
        close(fd);
        fd = -1;
      }
    };
    if (in_slot >= 0 && fds[in_slot].revents) {
      if (fds[in_slot].revents & POLLOUT) {
        ssize_t w = write(in_fd, input.data() + sent, std::min<size_t>(input.size() - sent, 65536));
        if (w > 0) sent += static_cast<size_t>(w);
        if (w < 0 || sent == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
      } else {
        close(in_fd);
        in_fd = -1;
      }
    }
    drain(out_slot, out_fd, out, out_limit);
    drain(err_slot, err_fd, err, SIZE_MAX);
  }
  if (in_fd >= 0) close(in_fd);
}

constexpr uid_t kNobody = 65534;

uid_t unprivileged_user() {
  const passwd* nobody = getpwnam("nobody");
  return nobody ? nobody->pw_uid : kNobody;
}

// A socket that holds `input` for the program and an unread byte of its own; closing the
// other end then resets the connection, so the read after the input fails with ECONNRESET.
int reset_socket_with(const std::string& input) {
  int ends[2];
  check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "socketpair");
  check(write(ends[0], "x", 1) == 1, "write");
  check(write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size()), "write");
  close(ends[1]);
  return ends[0];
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
const auto* const kMemcheckOnNativeBuilds =
    ::testing::AddGlobalTestEnvironment(new MemcheckOnNativeBuilds);

// memcheck's findings go to a file of their own, so the program's error stream stays its own.
std::vector<std::string> under_valgrind(const std::string& log_path) {
  return {"/usr/bin/valgrind",          "--tool=memcheck",       "--quiet",
          "--error-exitcode=99",        "--leak-check=full",     "--errors-for-leak-kinds=definite",
          "--show-leak-kinds=definite", "--log-file=" + log_path};
}

}  // namespace

bool memory_is_instrumented() {
#if defined(__SANITIZE_ADDRESS__)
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
  static TemporaryDirectories directories;
  return directories;
}

}  // namespace

std::string make_temporary_directory() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/jdconvert-test-XXXXXX";
  check(mkdtemp(tmpl.data()) != nullptr, "mkdtemp");
  temporary_directories().paths.push_back(tmpl);
  return tmpl;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string record(const std::string& text) { return " " + text + "\r\n"; }

RunResult run_program(const RunOptions& o) {
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2];
  std::string in_path, out_path;
  if (o.input_kind == InputKind::Pipe) check(pipe2(in_pipe, O_CLOEXEC) == 0, "pipe");
  if (o.input_kind == InputKind::File) in_path = temp_file_with(o.input);
  int socket_fd = o.input_kind == InputKind::ResetSocket ? reset_socket_with(o.input) : -1;
  if (o.output_kind == OutputKind::Pipe)
    check(pipe2(out_pipe, O_CLOEXEC) == 0, "pipe");
  else
    out_path = temp_file_with("");
  check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");

  std::vector<std::string> env_strings;
  for (const auto& [k, v] : o.environment) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args;
  std::string valgrind_log;
  if (valgrind_wanted() && o.program == JDCONVERT_PROGRAM) {
    const std::string log_directory = make_temporary_directory();
    chmod(log_directory.c_str(), 0777);  // memcheck may run as an unprivileged user
    valgrind_log = log_directory + "/memcheck.log";
    args = under_valgrind(valgrind_log);
  }
  args.push_back(o.program);
  args.insert(args.end(), o.arguments.begin(), o.arguments.end());
  const uid_t user = unprivileged_user();
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  check(pid >= 0, "fork");
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (o.input_kind == InputKind::Pipe)
      dup2(in_pipe[0], 0);
    else if (o.input_kind == InputKind::File)
      dup2(open(in_path.c_str(), O_RDONLY), 0);
    else if (o.input_kind == InputKind::ResetSocket)
      dup2(socket_fd, 0);
    else
      close(0);
    if (o.output_kind == OutputKind::Pipe)
      dup2(out_pipe[1], 1);
    else
      dup2(open(out_path.c_str(), O_WRONLY), 1);
    dup2(err_pipe[1], 2);
    if (!o.working_directory.empty() && chdir(o.working_directory.c_str()) != 0) _exit(127);
    if (o.address_space_limit != 0) {
      rlimit limit{o.address_space_limit, o.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    if (o.unprivileged && getuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
      _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (in_pipe[0] >= 0) close(in_pipe[0]);
  if (socket_fd >= 0) close(socket_fd);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  close(err_pipe[1]);

  RunResult r;
  void (*old)(int) = signal(SIGPIPE, SIG_IGN);
  pump(in_pipe[1], o.input, out_pipe[0], r.out, o.output_reader_closes_after, err_pipe[0], r.err);
  signal(SIGPIPE, old);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  r.peak_memory_kb = usage.ru_maxrss;
  if (WIFEXITED(status))
    r.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    r.signal = WTERMSIG(status);
  if (!out_path.empty()) r.out = read_file(out_path);
  if (!valgrind_log.empty()) {
    std::string findings = read_file(valgrind_log);
    if (!findings.empty() || r.exit_status == 99) ADD_FAILURE() << "memcheck:\n" << findings;
  }
  return r;
}

}  // namespace jdtest
