// Runs a piece of the run-time in a child process, which reports may end, and captures what
// the child's standard error received.
#pragma once

#if !defined(_WIN32)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <functional>
#include <map>
#include <string>

#include "platform/process/test_hooks.h"
#include "support/run_program.h"

namespace jd::testing {

// What the child's standard error received (err), its exit status (exit_status, -1 when a
// signal ended it) and that signal, in the runner's names; out stays empty.
using Child = jdtest::RunResult;

// The child gets the variables added to its environment, its standard error on a file, and
// ends with status 0 when `body` returns; one still running at the time limit is killed.
//
// On Windows, which has no fork, the child is the test program started again for the same
// test, which it runs from its start up to this call (the n-th of the test), where it runs
// `body` instead (the calls before it are skipped there); so, as in a death test, what the
// test did before the call is done again in the child, and what the child touches is shared
// with the test only through files of fixed names (jdtest::make_temporary_directory's are).
// Its exit status is the whole 32-bit value.
#if defined(_WIN32)
Child run_in_child(const std::map<std::string, std::string>& environment,
                   const std::function<void()>& body);
#else
inline Child run_in_child(const std::map<std::string, std::string>& environment,
                          const std::function<void()>& body) {
  std::string err_path = jdtest::make_temporary_directory() + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    body();
    jd::platform::write_coverage_counts();
    _exit(0);
  }
  Child child;
  const int status = jdtest::wait_for_child(pid, jdtest::deadline_after(jdtest::kTimeLimitMs));
  if (WIFEXITED(status)) child.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) child.signal = WTERMSIG(status);
  child.err = jdtest::without_emulator_note(jdtest::read_file(err_path), child.signal);
  return child;
}
#endif

}  // namespace jd::testing
