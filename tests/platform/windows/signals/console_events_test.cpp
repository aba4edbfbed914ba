// Console control events on Windows, in a child started with a console of its own (the
// tests' own process may have none): the handler gets control-C and control-BREAK on the
// system's thread and ends the process from there with its whole status; a reader whose
// console read the key aborted waits for that ending; a declined event goes on to the next
// routine of the system's list.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process/process_ending.h"
#include "platform/signals/console_event_state.h"
#include "platform/signals/console_signals.h"

namespace jd::platform {
namespace {

constexpr const char* kScenarioVariable = "JDCONVERT_CONSOLE_EVENT_SCENARIO";
const DWORD g_main_thread = GetCurrentThreadId();

// The child's exit codes: the handler's ending carries the event and whether it ran away
// from the main thread; the others say where the child stopped.
constexpr std::uint32_t kEndedByHandler = 0xC0DE0000u;
constexpr std::uint32_t kAwayFromMainThread = 0x10;
constexpr std::uint32_t kMainThreadWentOn = 7;
constexpr std::uint32_t kDeclinedAndReturned = 8;
constexpr std::uint32_t kCouldNotGenerate = 50;  // plus the system's error code

bool end_with_event(int event) {
  Sleep(100);  // the reader is waiting by now
  const bool away = GetCurrentThreadId() != g_main_thread;
  end_process_beside_main_thread(kEndedByHandler | (away ? kAwayFromMainThread : 0) |
                                 static_cast<std::uint32_t>(event));
}

bool decline(int) { return false; }

volatile LONG g_swallowed = 0;
BOOL WINAPI swallow(DWORD) {
  g_swallowed = 1;
  return TRUE;
}

void generate(DWORD event) {
  if (!GenerateConsoleCtrlEvent(event, 0)) ExitProcess(kCouldNotGenerate + GetLastError());
}

// The child's part, chosen by the variable and run before the tests' main.
void run_scenario(const std::string& scenario) {
  const DWORD event = scenario.ends_with("break") ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
  const auto input = reinterpret_cast<Handle>(GetStdHandle(STD_INPUT_HANDLE));
  if (scenario.starts_with("taken")) {
    register_console_event_handler(end_with_event);
    generate(event);
    // A console read that the key aborted; the event's thread may not have begun yet.
    SetLastError(ERROR_OPERATION_ABORTED);
    await_console_event_ending(input);
  } else if (scenario == "declined") {
    SetConsoleCtrlHandler(swallow, TRUE);  // behind the run-time's routine in the list
    register_console_event_handler(decline);
    generate(event);
    for (int i = 0; i < 2000 && g_swallowed == 0; ++i) Sleep(1);
    await_console_event_ending(input);
    if (g_swallowed != 0) ExitProcess(kDeclinedAndReturned);
  } else if (scenario == "declined to the system") {
    register_console_event_handler(decline);
    generate(event);
    Sleep(5000);
  }
  ExitProcess(kMainThreadWentOn);
}

const bool g_in_child = [] {
  const char* scenario = std::getenv(kScenarioVariable);
  if (scenario != nullptr) run_scenario(scenario);
  return false;
}();

// Runs this program again as the child of `scenario`, in a new console; its exit code.
std::uint32_t run_child(const std::string& scenario) {
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  if (length == 0 || length >= sizeof program) return ~0u;
  std::string command = std::string("\"") + program + "\"";
  SetEnvironmentVariableA(kScenarioVariable, scenario.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  auto start = [&] {
    return CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                          nullptr, nullptr, &startup, &child);
  };
  // Wine now and then refuses a start with ERROR_INTERNAL_ERROR when many programs start at
  // once: that start is made again, a few times at most.
  BOOL started = start();
  for (int again = 0; !started && GetLastError() == ERROR_INTERNAL_ERROR && again < 5; ++again) {
    Sleep(200);
    started = start();
  }
  SetEnvironmentVariableA(kScenarioVariable, nullptr);
  if (!started) return ~0u;
  DWORD status = ~0u;
  if (WaitForSingleObject(child.hProcess, 20000) == WAIT_OBJECT_0)
    GetExitCodeProcess(child.hProcess, &status);
  else
    TerminateProcess(child.hProcess, ~0u);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return status;
}

// The child's code when GenerateConsoleCtrlEvent failed, and the system's error then.
bool not_generated(std::uint32_t status) {
  return status >= kCouldNotGenerate && status < kCouldNotGenerate + 100;
}

bool under_wine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(ConsoleEvents, ControlCEndsTheProcessFromTheEventsThreadWhileTheReaderWaits) {
  const std::uint32_t status = run_child("taken");
  EXPECT_EQ(status, kEndedByHandler | kAwayFromMainThread | kControlCEvent) << std::hex << status;
}

TEST(ConsoleEvents, ControlBreakEndsTheProcessFromTheEventsThreadWhileTheReaderWaits) {
  const std::uint32_t status = run_child("taken break");
  if (not_generated(status))
    GTEST_SKIP() << "GenerateConsoleCtrlEvent cannot send control-BREAK here (error "
                 << status - kCouldNotGenerate << "), as under wine";
  EXPECT_EQ(status, kEndedByHandler | kAwayFromMainThread | kControlBreakEvent)
      << std::hex << status;
}

TEST(ConsoleEvents, ADeclinedEventGoesToTheNextRoutineAndTheReaderReturns) {
  EXPECT_EQ(run_child("declined"), kDeclinedAndReturned);
}

// The system's last routine ends the process: Windows with STATUS_CONTROL_C_EXIT, wine's
// own with 0.
TEST(ConsoleEvents, ADeclinedEventThatNobodyTakesEndsTheProcessAsTheSystemDoes) {
  const std::uint32_t status = run_child("declined to the system");
  EXPECT_EQ(status, under_wine() ? 0u : std::uint32_t{STATUS_CONTROL_C_EXIT}) << std::hex << status;
}

}  // namespace
}  // namespace jd::platform
