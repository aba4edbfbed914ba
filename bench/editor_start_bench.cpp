// What the line editor costs at start: the processor time of the first edited line (loading
// the library, starting the editor, reading ~/.editrc) in a fresh process each time, and of
// whole runs that end at the first answer, on a pipe, on a terminal without editing (TERM
// unset) and on a terminal with editing. Figures only; nothing is checked.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/posix/terminal/line_editor.h"

namespace {

double cpu_seconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Reads what the other side wrote until `text` has come, or the other side has gone.
void read_until(int fd, const char* text) {
  std::string seen;
  char buffer[4096];
  while (seen.find(text) == std::string::npos) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 10000) <= 0) return;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
}

// Keys typed before the editor has the terminal are the line discipline's.
void wait_until_editing(int master) {
  for (int i = 0; i < 10000; ++i) {
    termios modes{};
    if (tcgetattr(master, &modes) == 0 && (modes.c_lflag & ICANON) == 0) return;
    usleep(100);
  }
}

// A fresh process edits one line (the end-of-file key) on a new terminal:
// the time is that process's own processor time for the first edited read.
void BM_FirstEditedLine(benchmark::State& state) {
  setenv("TERM", "xterm", 1);
  for (auto _ : state) {
    int master = -1, terminal = -1, result[2];
    if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0 || pipe(result) != 0) {
      state.SkipWithError("no terminal");
      return;
    }
    pid_t child = fork();
    if (child == 0) {
      close(master);
      char byte = 0;
      double before = process_cpu_seconds();
      jd::platform::read_edited_bytes(terminal, &byte, 1);
      double spent = process_cpu_seconds() - before;
      [[maybe_unused]] ssize_t w = write(result[1], &spent, sizeof spent);
      _exit(0);
    }
    close(terminal);
    close(result[1]);
    wait_until_editing(master);
    [[maybe_unused]] ssize_t typed = write(master, "\x04", 1);
    double spent = 0;
    if (read(result[0], &spent, sizeof spent) != sizeof spent) state.SkipWithError("no figure");
    waitpid(child, nullptr, 0);
    close(result[0]);
    close(master);
    state.SetIterationTime(spent);
  }
}
BENCHMARK(BM_FirstEditedLine)->UseManualTime()->Unit(benchmark::kMillisecond);

enum Input { kPipe, kPlainTerminal, kEditingTerminal };

// The whole program, from its start to the end of input typed at the first prompt; the
// time is the program's processor time (user and system).
void BM_RunToFirstAnswer(benchmark::State& state) {
  const auto input = static_cast<Input>(state.range(0));
  for (auto _ : state) {
    int master = -1, feed[2] = {-1, -1};
    char term[] = "TERM=xterm";
    char* with_term[] = {term, nullptr};
    char* without_term[] = {nullptr};
    char* argv[] = {const_cast<char*>(JDCONVERT_PROGRAM), nullptr};
    pid_t child = -1;
    if (input == kPipe) {
      if (pipe(feed) != 0) return state.SkipWithError("no pipe");
      child = fork();
      if (child == 0) {
        dup2(feed[0], 0);
        int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, 1);
        dup2(nowhere, 2);
        close(feed[1]);
        execve(argv[0], argv, with_term);
        _exit(127);
      }
      close(feed[0]);
      close(feed[1]);  // the input ends at once
    } else {
      child = forkpty(&master, nullptr, nullptr, nullptr);
      if (child == 0) {
        int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, 2);
        execve(argv[0], argv, input == kEditingTerminal ? with_term : without_term);
        _exit(127);
      }
      read_until(master, "Anno?");
      if (input == kEditingTerminal) wait_until_editing(master);
      [[maybe_unused]] ssize_t typed = write(master, "\x04", 1);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
    }
    if (master >= 0) close(master);
    state.SetIterationTime(cpu_seconds(usage));
  }
}
BENCHMARK(BM_RunToFirstAnswer)
    ->ArgName("pipe0_terminal1_editing2")
    ->DenseRange(kPipe, kEditingTerminal)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
