#include "windows_system.h"

#include <windows.h>

namespace jdtest {
namespace {

// The test takes every console event while it makes its own console: it is not the program.
BOOL WINAPI take_event(DWORD) { return TRUE; }

}  // namespace

ConsoleForEvents::ConsoleForEvents() {
  const DWORD kinds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) saved_[i] = GetStdHandle(kinds[i]);
  FreeConsole();
  ready_ = AllocConsole() != 0;
  // The test's own output stays where it went.
  for (int i = 0; i < 3; ++i) SetStdHandle(kinds[i], saved_[i]);
  // A handler, not the inherited "ignore control-C" flag, which the programs would inherit.
  SetConsoleCtrlHandler(take_event, TRUE);
}

// The console stays: leaving it would close the standard handles the test writes to, which
// under wine belong to the console the test was started with.
ConsoleForEvents::~ConsoleForEvents() { SetConsoleCtrlHandler(take_event, FALSE); }

bool ConsoleForEvents::send(std::uint32_t event, std::uint32_t& error) {
  SetLastError(0);
  if (GenerateConsoleCtrlEvent(event, 0)) return true;
  error = GetLastError();
  return false;
}

std::string system_text(std::uint32_t code) {
  char text[1024];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  return std::string(text, n);
}

std::string as_text_stream(const std::string& text) {
  std::string translated;
  for (char c : text) {
    if (c == '\n') translated += '\r';
    translated += c;
  }
  return translated;
}

bool under_wine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace jdtest
