// Randomized endings of the real program. Each run feeds a long dialogue to jdconvert and ends
// it from outside at a random moment: one to three signals of different kinds close together,
// among the console events (SIGINT, SIGQUIT, SIGHUP) and sent fault signals, with the output
// going to a regular file (standard output or FOR_PRINT, now and then under a file-size
// limit), a pipe read at once, a pipe read slowly, a pipe of one or two pages, a pipe whose
// reader goes away, one whose reader stops for good, or /dev/full, collected or not
// (FORT_BUFFERED); the error stream a pipe read at once, or one full that is
// read only at the end, or whose reader stops; now and then a log file (FOR_DIAGNOSTIC_LOG_FILE),
// a FIFO whose reader stops; the answers coming from a pipe or typed on a pseudo-terminal. Half
// the runs use the stress build of the program (--paused-program), which pauses for a random
// moment at the steps of the protocols between the threads. Each run is checked against what
// an ending promises, not against recorded bytes:
//   - the program ends within 5 seconds;
//   - its status is the one of an ending it reported (the first ending's), or the undisturbed
//     run's, or that of a signal that came before or after the run-time held it;
//   - its output is the undisturbed dialogue's first records, byte for byte, each one whole;
//   - its standard error holds whole report lines only, none of them twice, and no system line
//     without the report it belongs to;
//   - the terminal's modes after the run are those it had before.
// Every run has a seed of its own, printed with its case and timing when it fails:
//   ending_stress --program P [--paused-program Q] --seed S --run R   replays that one run (its
// moments of pause too; the threads' own timing may differ).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Output { StdoutFile, ForPrintFile, Pipe, SlowPipe, ReaderGoes, ReaderStops, DevFull };
enum class Input { Pipe, Terminal };
enum class Errors { Pipe, FullPipe, ReaderStops };
enum class Log { None, StoppedFifo };

const char* name_of(Output o) {
  switch (o) {
    case Output::StdoutFile: return "file";
    case Output::ForPrintFile: return "FOR_PRINT-file";
    case Output::Pipe: return "pipe";
    case Output::SlowPipe: return "slow-pipe";
    case Output::ReaderGoes: return "pipe-reader-goes";
    case Output::ReaderStops: return "pipe-reader-stops";
    case Output::DevFull: return "dev-full";
  }
  return "?";
}

struct Sent {
  int signal_number;
  const char* name;
  int status;  // the status its own ending gives; -1: it ends by the signal, unhandled
};

// SIGFPE sent carries no floating-point detail: an invalid operation, an error after which the
// run goes on to its normal end.
const Sent kSignals[] = {
    {SIGINT, "SIGINT", 0},     {SIGQUIT, "SIGQUIT", 1}, {SIGHUP, "SIGHUP", 2},
    {SIGSEGV, "SIGSEGV", 157}, {SIGBUS, "SIGBUS", 167}, {SIGILL, "SIGILL", 168},
    {SIGTRAP, "SIGTRAP", 159}, {SIGFPE, "SIGFPE", 0},
};

const char* name_of(Errors e) {
  switch (e) {
    case Errors::Pipe: return "pipe";
    case Errors::FullPipe: return "full-pipe";
    case Errors::ReaderStops: return "pipe-reader-stops";
  }
  return "?";
}

constexpr int kMostSignals = 3;

struct Case {
  Output output;
  Input input;
  Errors errors;
  Log log;
  bool buffered;
  bool paused;  // the stress build of the program
  int signals;  // how many of sent[] are sent, 1 to 3, each of a different kind
  const Sent* sent[kMostSignals];
  int delay_us[kMostSignals];  // from the start to each signal
  int slow_chunk;              // a slow reader's bytes a read
  int slow_pause_us;           // and its pause between reads
  std::size_t reader_keeps;    // a going or stopping reader's bytes before it closes or stops
  std::size_t errors_kept;     // a stopping error reader's bytes
  std::uint64_t pause_seed;
  int pipe_pages;               // an output pipe's capacity in pages; 0: the system's own (16)
  std::size_t file_size_limit;  // the program's RLIMIT_FSIZE for an output file; 0: none
};

std::string describe(const Case& c) {
  std::string sent;
  for (int i = 0; i < c.signals; ++i)
    sent += std::string(i ? ", " : "") + c.sent[i]->name + " after " +
            std::to_string(c.delay_us[i]) + " us";
  char text[512];
  std::snprintf(text, sizeof text,
                "%s%s input, output to %s, errors to %s%s, %s, %s (slow reader %d bytes/%d us, "
                "going or stopping reader %zu bytes, error reader %zu bytes, pipe of %d pages, "
                "file-size limit %zu)",
                c.paused ? "paused build, " : "", c.input == Input::Pipe ? "pipe" : "terminal",
                name_of(c.output), name_of(c.errors),
                c.log == Log::StoppedFifo ? ", log to a stopped FIFO" : "",
                c.buffered ? "FORT_BUFFERED=yes" : "unbuffered", sent.c_str(), c.slow_chunk,
                c.slow_pause_us, c.reader_keeps, c.errors_kept,
                c.pipe_pages == 0 ? 16 : c.pipe_pages, c.file_size_limit);
  return text;
}

Case draw_case(std::uint64_t seed, bool paused_program) {
  std::mt19937_64 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  Case c{};
  c.output = static_cast<Output>(pick(7));
  c.input = pick(2) == 0 ? Input::Pipe : Input::Terminal;
  const int errors = pick(8);  // mostly a pipe read at once
  c.errors = errors < 6 ? Errors::Pipe : errors == 6 ? Errors::FullPipe : Errors::ReaderStops;
  c.log = pick(8) == 0 ? Log::StoppedFifo : Log::None;
  c.buffered = pick(2) == 0;
  c.paused = paused_program && pick(2) == 0;
  c.signals = 1 + (pick(3) == 0 ? 1 + pick(2) : 0);
  // Mostly while the dialogue runs (it takes some tens of milliseconds), sometimes at its very
  // start or after its end; a second and third signal close after the one before.
  int at = pick(4) == 0 ? pick(2000) : 500 + pick(40000);
  for (int i = 0; i < c.signals; ++i) {
    const Sent* kind = nullptr;
    do kind = &kSignals[pick(static_cast<int>(std::size(kSignals)))];
    while (std::any_of(c.sent, c.sent + i, [&](const Sent* s) { return s == kind; }));
    c.sent[i] = kind;
    c.delay_us[i] = at;
    at += pick(3) == 0 ? pick(100) : pick(300000 / (i + 2));
  }
  // Only an event's ending promises to end the run whatever the error stream, the log or the
  // output's reader does: a main thread's own ending waits for them.
  const bool event_sent = std::any_of(c.sent, c.sent + c.signals, [](const Sent* s) {
    return s->signal_number == SIGINT || s->signal_number == SIGQUIT || s->signal_number == SIGHUP;
  });
  if (!event_sent) {
    c.errors = Errors::Pipe;
    c.log = Log::None;
    if (c.output == Output::ReaderStops) c.output = Output::SlowPipe;
  }
  c.slow_chunk = 1 + pick(512);
  c.slow_pause_us = 100 + pick(3000);
  c.reader_keeps = static_cast<std::size_t>(pick(20000));
  c.errors_kept = static_cast<std::size_t>(pick(200));
  c.pause_seed = random();
  c.pipe_pages = pick(2) == 0 ? 1 + pick(2) : 0;
  const bool to_file = c.output == Output::StdoutFile || c.output == Output::ForPrintFile;
  c.file_size_limit = to_file && pick(4) == 0 ? static_cast<std::size_t>(1000 + pick(30000)) : 0;
  return c;
}

// The answers: conversions of many dates, then the final "n".
std::string answers() {
  std::string text;
  for (int i = 0; i < 150; ++i) {
    char one[96];
    std::snprintf(one, sizeof one, "%d\n%d\n%d\n%d\n%d\n%d.%d\n%s\n", 1600 + 3 * i, 1 + i % 12,
                  1 + i % 28, i % 24, (7 * i) % 60, (13 * i) % 60, i % 10, i == 149 ? "n" : "s");
    text += one;
  }
  return text;
}

struct RunResult {
  std::string out, err;
  std::string log;    // what a log FIFO received
  std::string stuck;  // where the threads of a run that did not end were
  bool ended_in_time = false;
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;
  bool modes_kept = true;
};

// The driver's own resources failing is no finding about the program: say so and stop.
[[noreturn]] void setup_failed(const char* what) {
  std::perror(what);
  std::exit(2);
}

long microseconds_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

std::string read_whole(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fd);
  return bytes;
}

// Where each thread of a run that does not end stands: its state, the system call it is in and
// the kernel function it waits in, then the debugger's backtrace of every thread.
std::string where_threads_are(pid_t pid) {
  std::string text;
  const std::string task = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(task, error)) {
    const std::string thread = entry.path().string();
    std::string stat = read_whole(thread + "/stat");
    if (std::size_t name_end = stat.rfind(") "); name_end != std::string::npos)
      stat = stat.substr(0, name_end + 3);
    text += "  thread " + entry.path().filename().string() + ": " + stat + " syscall " +
            read_whole(thread + "/syscall") + "    wchan " + read_whole(thread + "/wchan") + "\n";
  }
  const std::string command = "gdb -p " + std::to_string(pid) +
                              " -batch -nx -ex 'thread apply all bt' 2>/dev/null </dev/null";
  if (FILE* gdb = popen(command.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, gdb) != nullptr) text += std::string("    ") + line;
    pclose(gdb);
  }
  return text;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Fills a pipe or FIFO to its last byte without waiting; the bytes it took.
std::size_t fill(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::string page(4096, '#');
  std::size_t filled = 0;
  for (ssize_t n; (n = write(fd, page.data(), page.size())) > 0;) filled += n;
  fcntl(fd, F_SETFL, flags);
  return filled;
}

// Everything a pipe or FIFO still holds, without waiting for more.
void drain_into(int fd, std::string& into) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  char buffer[65536];
  for (ssize_t r; (r = read(fd, buffer, sizeof buffer)) > 0;) into.append(buffer, r);
}

class Runner {
 public:
  Runner(std::string program, std::string paused_program, std::string folder)
      : program_(std::move(program)),
        paused_program_(std::move(paused_program)),
        folder_(std::move(folder)),
        answers_(answers()) {}

  RunResult run(const Case& c, bool disturb);

 private:
  std::string program_, paused_program_, folder_, answers_;
};

RunResult Runner::run(const Case& c, bool disturb) {
  RunResult result;
  const std::string out_path = folder_ + "/dialogo.txt";
  const std::string log_path = folder_ + "/log";
  unlink(out_path.c_str());
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, in_pipe[2] = {-1, -1};
  const bool to_pipe = c.output == Output::Pipe || c.output == Output::SlowPipe ||
                       c.output == Output::ReaderGoes || c.output == Output::ReaderStops;
  if (to_pipe && pipe2(out_pipe, O_CLOEXEC) != 0) setup_failed("pipe");
  if (to_pipe && c.pipe_pages != 0) fcntl(out_pipe[1], F_SETPIPE_SZ, 4096 * c.pipe_pages);
  if (pipe2(err_pipe, O_CLOEXEC) != 0) setup_failed("pipe");
  if (c.input == Input::Pipe && pipe2(in_pipe, O_CLOEXEC) != 0) setup_failed("pipe");
  const std::size_t err_filler = c.errors == Errors::FullPipe ? fill(err_pipe[1]) : 0;
  int log_reader = -1;
  std::size_t log_filler = 0;
  if (c.log == Log::StoppedFifo) {
    unlink(log_path.c_str());
    if (mkfifo(log_path.c_str(), 0600) != 0) setup_failed("mkfifo");
    log_reader = open(log_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = open(log_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (log_reader < 0 || writer < 0) setup_failed("open the log FIFO");
    log_filler = fill(writer);
    close(writer);
  }

  int master = -1, slave = -1;
  termios before{};
  if (c.input == Input::Terminal) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) setup_failed("openpty");
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    tcgetattr(master, &before);
  }

  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=dumb"};
  if (c.buffered) environment.push_back("FORT_BUFFERED=yes");
  if (c.output == Output::ForPrintFile) environment.push_back("FOR_PRINT=" + out_path);
  if (c.log == Log::StoppedFifo) environment.push_back("FOR_DIAGNOSTIC_LOG_FILE=" + log_path);
  if (c.paused) environment.push_back("JDCONVERT_PAUSE_SEED=" + std::to_string(c.pause_seed));
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = c.paused ? paused_program_ : program_;

  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) setup_failed("fork");
  if (pid == 0) {
    if (c.input == Input::Terminal) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
    } else {
      dup2(in_pipe[0], 0);
    }
    int out = -1;
    switch (c.output) {
      case Output::StdoutFile:
        out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        break;
      case Output::ForPrintFile: out = open("/dev/null", O_WRONLY); break;
      case Output::DevFull: out = open("/dev/full", O_WRONLY); break;
      default: out = out_pipe[1];
    }
    dup2(out, 1);
    dup2(err_pipe[1], 2);
    signal(SIGPIPE, SIG_DFL);
    if (c.file_size_limit != 0) {
      const rlimit limit{c.file_size_limit, c.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    char* argv[] = {program.data(), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  if (slave >= 0) close(slave);
  if (in_pipe[0] >= 0) close(in_pipe[0]);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  close(err_pipe[1]);

  // What the driver still has to give: the answers on the input, in pieces a pseudo-terminal
  // can take; what it reads: the output pipe and the error pipe, unless their readers stop.
  int input_fd = c.input == Input::Pipe ? in_pipe[1] : master;
  fcntl(input_fd, F_SETFL, O_NONBLOCK);
  std::size_t given = 0;
  std::size_t line_end = 0;
  int signalled = disturb ? 0 : c.signals;
  bool reader_open = to_pipe;
  if (c.output == Output::ReaderGoes && c.reader_keeps == 0) {
    close(out_pipe[0]);
    reader_open = false;
  }
  const bool reader_stops = c.output == Output::ReaderStops;
  Clock::time_point next_slow_read = start;
  const Clock::time_point deadline = start + std::chrono::seconds(5);
  bool err_read = c.errors != Errors::FullPipe;  // read while the run goes on
  int wait_status = 0;
  bool reaped = false;
  while (!reaped) {
    while (signalled < c.signals && microseconds_since(start) >= c.delay_us[signalled])
      kill(pid, c.sent[signalled++]->signal_number);
    if (Clock::now() >= deadline) {
      result.stuck = where_threads_are(pid);
      kill(pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      reaped = true;
      break;
    }
    pollfd fds[4];
    int n = 0;
    int in_slot = -1, out_slot = -1, err_slot = -1, master_slot = -1;
    if (input_fd >= 0 && given < answers_.size()) {
      fds[n] = {input_fd, POLLOUT, 0};
      in_slot = n++;
    }
    const bool slow = c.output == Output::SlowPipe;
    const bool reading_out = !reader_stops || result.out.size() < c.reader_keeps;
    if (reader_open && reading_out && (!slow || Clock::now() >= next_slow_read)) {
      fds[n] = {out_pipe[0], POLLIN, 0};
      out_slot = n++;
    }
    if (err_read && (c.errors != Errors::ReaderStops || result.err.size() < c.errors_kept)) {
      fds[n] = {err_pipe[0], POLLIN, 0};
      err_slot = n++;
    }
    if (master >= 0) {  // the echo of what is typed, read and dropped
      fds[n] = {master, POLLIN, 0};
      master_slot = n++;
    }
    poll(fds, static_cast<nfds_t>(n), 1);
    char buffer[65536];
    if (in_slot >= 0 && (fds[in_slot].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // A terminal takes a line at a time, so its input queue never holds a cut line.
      std::size_t end = answers_.size();
      if (c.input == Input::Terminal) {
        line_end = answers_.find('\n', given);
        end = line_end == std::string::npos ? answers_.size() : line_end + 1;
      }
      ssize_t w = write(input_fd, answers_.data() + given, end - given);
      if (w > 0) given += static_cast<std::size_t>(w);
      if ((w < 0 && errno != EAGAIN) || given == answers_.size()) {
        if (c.input == Input::Pipe) {
          close(input_fd);
          input_fd = -1;
        }
        if (w < 0 && errno != EAGAIN) given = answers_.size();
      }
    }
    if (out_slot >= 0 && (fds[out_slot].revents & (POLLIN | POLLHUP))) {
      std::size_t ask = slow ? static_cast<std::size_t>(c.slow_chunk) : sizeof buffer;
      if (c.output == Output::ReaderGoes || reader_stops)
        ask = std::min(ask, c.reader_keeps - result.out.size());
      ssize_t r = read(out_pipe[0], buffer, ask);
      if (r > 0) result.out.append(buffer, r);
      if (slow) next_slow_read = Clock::now() + std::chrono::microseconds(c.slow_pause_us);
      if (r == 0 || (c.output == Output::ReaderGoes && result.out.size() >= c.reader_keeps)) {
        close(out_pipe[0]);
        reader_open = false;
      }
    }
    if (err_slot >= 0 && (fds[err_slot].revents & (POLLIN | POLLHUP))) {
      std::size_t ask = sizeof buffer;
      if (c.errors == Errors::ReaderStops) ask = c.errors_kept - result.err.size();
      ssize_t r = read(err_pipe[0], buffer, ask);
      if (r > 0) result.err.append(buffer, r);
      if (r <= 0) err_read = false;
    }
    if (master_slot >= 0 && (fds[master_slot].revents & POLLIN)) {
      if (read(master, buffer, sizeof buffer) < 0) {
      }
    }
    if (!err_read || c.errors != Errors::Pipe) {
      if (waitpid(pid, &wait_status, WNOHANG) == pid) reaped = true;
    }
  }
  result.ended_in_time = Clock::now() < deadline;
  // What the pipes still hold, once the program has gone: readers that stopped read on.
  if (reader_open) {
    drain_into(out_pipe[0], result.out);
    close(out_pipe[0]);
  }
  drain_into(err_pipe[0], result.err);
  result.err.erase(0, std::min(err_filler, result.err.size()));
  close(err_pipe[0]);
  if (log_reader >= 0) {
    drain_into(log_reader, result.log);
    result.log.erase(0, std::min(log_filler, result.log.size()));
    close(log_reader);
  }
  if (input_fd >= 0 && input_fd != master) close(input_fd);
  if (master >= 0) {
    termios after{};
    if (tcgetattr(master, &after) == 0) result.modes_kept = same_modes(before, after);
    close(master);
  }
  if (c.output == Output::StdoutFile || c.output == Output::ForPrintFile)
    result.out = read_whole(out_path);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  return result;
}

bool is_report_line(const std::string& line) {
  for (const char* kind :
       {"forrtl: severe (", "forrtl: error (", "forrtl: warning (", "forrtl: info ("})
    if (line.rfind(kind, 0) == 0) return true;
  return false;
}

// Every line of the error stream is whole: a report line ends in CR CR LF (the text stream
// adds a CR to its CR LF), a line of a traceback in CR LF; no report line comes twice, and the
// system's line of a failure ("forrtl: Broken pipe") is followed by its report.
std::string error_stream_fault(const std::string& err) {
  if (err.empty()) return "";
  if (err.back() != '\n') return "the error stream ends inside a line";
  std::set<std::string> reports;
  bool report_owed = false;
  for (std::size_t at = 0; at < err.size();) {
    std::size_t end = err.find('\n', at);
    std::string line = err.substr(at, end - at + 1);
    at = end + 1;
    const bool forrtl = line.rfind("forrtl: ", 0) == 0;
    const std::string ending = forrtl ? "\r\r\n" : "\r\n";
    if (line.size() < ending.size() ||
        line.compare(line.size() - ending.size(), ending.size(), ending) != 0)
      return "a line of the error stream is not whole: " + line;
    if (report_owed && !is_report_line(line)) return "a system's line without its report";
    report_owed = forrtl && !is_report_line(line);
    if (forrtl && !reports.insert(line).second) return "a report line comes twice: " + line;
  }
  if (report_owed) return "a system's line without its report";
  return "";
}

// What a log FIFO received is whole lines.
std::string log_fault(const std::string& log) {
  if (log.empty()) return "";
  if (!log.ends_with("\r\n")) return "the log ends inside a line";
  return "";
}

bool output_fails(const Case& c) {
  return c.output == Output::DevFull || c.output == Output::ReaderGoes || c.file_size_limit != 0;
}

// The report line of the ending whose status this is, when only one ending gives it.
std::string report_of_status(int status) {
  switch (status) {
    case 1: return "program aborting due to control-BREAK event";
    case 2: return "program aborting due to window-CLOSE event";
    case 0: return "";  // the normal end, control-C and the floating invalid alike
    default: return "forrtl: severe (" + std::to_string(status) + ")";
  }
}

std::string check(const Case& c, const RunResult& r, const std::string& undisturbed) {
  if (!r.ended_in_time) return "the program did not end within 5 s";
  if (!r.modes_kept) return "the terminal's modes changed";
  if (r.out.size() > undisturbed.size() || undisturbed.compare(0, r.out.size(), r.out) != 0)
    return "the output is not a prefix of the undisturbed dialogue";
  // A reader that goes away cuts what it read where it chose to.
  if (c.output != Output::ReaderGoes && !r.out.empty() && !r.out.ends_with("\r\n"))
    return "the output ends inside a record";
  if (std::string fault = error_stream_fault(r.err); !fault.empty()) return fault;
  if (std::string fault = log_fault(r.log); !fault.empty()) return fault;
  // The status: a signal's own ending; or, when the run had ended (or failed) before it came
  // or was taken, the undisturbed one (0) or a failed write's (38); or, when it came before
  // the run-time had taken it over or after it let it go, the signal itself.
  std::set<int> statuses = {0};
  std::set<int> signals;
  for (int i = 0; i < c.signals; ++i) {
    statuses.insert(c.sent[i]->status);
    signals.insert(c.sent[i]->signal_number);
  }
  if (output_fails(c)) statuses.insert(38);
  if (r.signal != 0) {
    if (!signals.contains(r.signal)) return "ended by a signal that was not sent";
    return "";
  }
  if (!statuses.contains(r.status)) return "status " + std::to_string(r.status) + " not allowed";
  // The first ending decides the status, and each ending reports before it ends the run: the
  // ending whose status it is reported, where the error stream took every report.
  const std::string report = report_of_status(r.status);
  if (c.errors == Errors::Pipe && !report.empty() && r.err.find(report) == std::string::npos)
    return "status " + std::to_string(r.status) + " without its ending's report";
  const bool any_event_status_zero =
      std::any_of(c.sent, c.sent + c.signals, [](const Sent* sent) { return sent->status == 0; });
  if (r.status == 0 && !output_fails(c) && any_event_status_zero && r.err.empty() &&
      c.errors == Errors::Pipe && r.out != undisturbed)
    return "a normal end without the whole dialogue";
  return "";
}

struct Options {
  std::string program, paused_program;
  double seconds = 120;
  std::uint64_t seed = 0;
  bool seed_given = false;
  long run = -1;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (key == "--program")
      o.program = argv[i + 1];
    else if (key == "--paused-program")
      o.paused_program = argv[i + 1];
    else if (key == "--seconds")
      o.seconds = std::atof(argv[i + 1]);
    else if (key == "--seed")
      o.seed = std::strtoull(argv[i + 1], nullptr, 10), o.seed_given = true;
    else if (key == "--run")
      o.run = std::atol(argv[i + 1]);
  }
  if (o.program.empty()) {
    std::fprintf(stderr,
                 "usage: ending_stress --program PATH [--paused-program PATH] [--seconds N] "
                 "[--seed S [--run R]]\n");
    std::exit(2);
  }
  if (!o.seed_given) o.seed = std::random_device{}();
  return o;
}

std::uint64_t run_seed(std::uint64_t campaign, long run) {
  std::seed_seq sequence{static_cast<std::uint32_t>(campaign),
                         static_cast<std::uint32_t>(campaign >> 32),
                         static_cast<std::uint32_t>(run)};
  std::uint32_t words[2];
  sequence.generate(words, words + 2);
  return (std::uint64_t{words[0]} << 32) | words[1];
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);
  // A program that ends before it has read every answer leaves the answers' pipe without a
  // reader: the driver's write then fails, it must not end the driver.
  signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // a campaign's lines as they come
  char folder_template[] = "/tmp/ending_stress.XXXXXX";
  if (mkdtemp(folder_template) == nullptr) return 2;
  const std::string folder = folder_template;
  Runner runner(options.program, options.paused_program, folder);

  // The undisturbed dialogue, for answers from a pipe and from a terminal.
  std::map<Input, std::string> undisturbed;
  for (Input input : {Input::Pipe, Input::Terminal}) {
    Case c{};
    c.output = Output::StdoutFile;
    c.input = input;
    c.signals = 1;
    c.sent[0] = &kSignals[0];
    RunResult r = runner.run(c, false);
    if (r.status != 0 || !r.err.empty()) {
      std::fprintf(stderr, "ending_stress: the undisturbed run failed (status %d)\n", r.status);
      return 2;
    }
    undisturbed[input] = r.out;
  }

  std::printf("ending_stress: campaign seed %llu, %g s\n",
              static_cast<unsigned long long>(options.seed), options.seconds);
  const Clock::time_point start = Clock::now();
  long runs = 0, paused_runs = 0, failures = 0;
  for (long run = options.run >= 0 ? options.run : 0;; ++run) {
    if (options.run >= 0 && run > options.run) break;
    if (options.run < 0 &&
        std::chrono::duration<double>(Clock::now() - start).count() >= options.seconds)
      break;
    const Case c = draw_case(run_seed(options.seed, run), !options.paused_program.empty());
    const RunResult r = runner.run(c, true);
    ++runs;
    if (c.paused) ++paused_runs;
    std::string fault = check(c, r, undisturbed[c.input]);
    if (fault.empty()) continue;
    ++failures;
    std::printf(
        "FAILED run %ld (replay: --seed %llu --run %ld): %s\n  %s\n  status %d signal %d, "
        "%zu bytes out, err: %s\n  log: %s\n%s",
        run, static_cast<unsigned long long>(options.seed), run, fault.c_str(), describe(c).c_str(),
        r.status, r.signal, r.out.size(), r.err.c_str(), r.log.c_str(), r.stuck.c_str());
    std::fflush(stdout);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::printf("ending_stress: %ld runs (%ld of the paused build), %ld failures\n", runs,
              paused_runs, failures);
  return failures == 0 ? 0 : 1;
}
