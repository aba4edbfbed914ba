// run_in_child of support/child_process.h on Windows: the test program started again for the
// running test, which runs the body of the n-th call and ends.
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <string>

#include "platform/process/test_hooks.h"
#include "support/test_handles.h"

namespace jd::testing {
namespace {

// Set in the child: which call of its test runs there.
constexpr const char* kChildCall = "JDCONVERT_TEST_CHILD_CALL";

std::string current_test() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// The number of this call among the test's calls, from 0.
unsigned next_call() {
  static std::string test;
  static unsigned calls = 0;
  if (current_test() != test) {
    test = current_test();
    calls = 0;
  }
  return calls++;
}

// The call that this process is the child of, or -1 in the test itself.
long child_call() {
  char value[16];
  const DWORD length = ::GetEnvironmentVariableA(kChildCall, value, sizeof value);
  if (length == 0 || length >= sizeof value) return -1;
  return std::strtol(value, nullptr, 10);
}

HANDLE inheritable(const char* name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string read_and_remove(const std::string& path) {
  std::string bytes = jdtest::read_file(path);
  ::DeleteFileA(path.c_str());
  return bytes;
}

}  // namespace

Child run_in_child(const std::map<std::string, std::string>& environment,
                   const std::function<void()>& body) {
  const unsigned call = next_call();
  if (const long in_child = child_call(); in_child >= 0) {
    if (static_cast<unsigned>(in_child) != call) return Child{};  // another call's child
    for (const auto& [name, value] : environment) jd::test::set_environment(name, value);
    // An exception that nobody takes ends the child with its code, as on a machine without a
    // debugger, instead of starting wine's debugger on it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    body();
    jd::platform::write_coverage_counts();
    _exit(0);
  }

  Child child;
  char program[MAX_PATH + 1], folder[MAX_PATH + 1], err_path[MAX_PATH + 1];
  const DWORD length = ::GetModuleFileNameA(nullptr, program, sizeof program);
  if (length == 0 || length >= sizeof program || ::GetTempPathA(sizeof folder, folder) == 0 ||
      ::GetTempFileNameA(folder, "jde", 0, err_path) == 0) {
    ADD_FAILURE() << "no program or error file for the child: " << ::GetLastError();
    return child;
  }
  HANDLE err = inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE nothing_in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE nothing_out = inheritable("NUL", GENERIC_WRITE, OPEN_EXISTING);
  std::string command =
      "\"" + std::string(program) + "\" --gtest_filter=" + current_test() + " --gtest_color=no";
  ::SetEnvironmentVariableA(kChildCall, std::to_string(call).c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing_in;
  startup.hStdOutput = nothing_out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // Wine, with many programs starting at once, now and then refuses a start with
  // ERROR_INTERNAL_ERROR that succeeds when asked again.
  bool started = false;
  DWORD refused = 0;
  for (int attempt = 0; !started && attempt < 5; ++attempt) {
    if (attempt > 0) ::Sleep(100);
    started = ::CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process);
    refused = started ? 0 : ::GetLastError();
    if (refused != ERROR_INTERNAL_ERROR) break;
  }
  ::SetEnvironmentVariableA(kChildCall, nullptr);
  for (HANDLE h : {err, nothing_in, nothing_out}) ::CloseHandle(h);
  if (!started) {
    ADD_FAILURE() << "CreateProcess failed: " << refused;
    read_and_remove(err_path);
    return child;
  }
  ::CloseHandle(process.hThread);
  if (::WaitForSingleObject(process.hProcess, jdtest::kTimeLimitMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ADD_FAILURE() << "the child was still running after " << jdtest::kTimeLimitMs << " ms";
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  child.exit_status = jdtest::exit_status_of(status);
  child.err = read_and_remove(err_path);
  return child;
}

}  // namespace jd::testing
