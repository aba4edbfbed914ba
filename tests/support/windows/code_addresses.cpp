// The Windows form of support/code_addresses.h: the image's table of functions, the
// debugging-help library, and the module's file name.
#include <windows.h>
// After windows.h, whose types it uses.
#include <dbghelp.h>

#include "support/code_addresses.h"

namespace jd::test {

#if defined(_WIN64)
// The start of the routine that holds `address`, from the image's table of functions.
std::uintptr_t routine_start(std::uintptr_t address) {
  DWORD64 image_base = 0;
  RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(address, &image_base, nullptr);
  return function != nullptr ? static_cast<std::uintptr_t>(image_base + function->BeginAddress) : 0;
}
#else
// The start of the routine that holds `address`: a 32-bit image has no table of functions, so
// it is the address of the symbol that holds it, asked of the debugging-help library (which
// is opened and closed around each question, as the walk opens it itself).
std::uintptr_t routine_start(std::uintptr_t address) {
  HMODULE library = LoadLibraryA("dbghelp.dll");
  if (library == nullptr) return 0;
  auto get = [library](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(library, name));
  };
  auto initialize = reinterpret_cast<decltype(&SymInitialize)>(get("SymInitialize"));
  auto from_address = reinterpret_cast<decltype(&SymFromAddr)>(get("SymFromAddr"));
  auto cleanup = reinterpret_cast<decltype(&SymCleanup)>(get("SymCleanup"));
  std::uintptr_t start = 0;
  if (initialize != nullptr && from_address != nullptr && cleanup != nullptr &&
      initialize(GetCurrentProcess(), nullptr, TRUE)) {
    alignas(SYMBOL_INFO) unsigned char space[sizeof(SYMBOL_INFO) + 256] = {};
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(space);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 256;
    DWORD64 displacement = 0;
    if (from_address(GetCurrentProcess(), address, &displacement, symbol))
      start = static_cast<std::uintptr_t>(symbol->Address);
    cleanup(GetCurrentProcess());
  }
  FreeLibrary(library);
  return start;
}
#endif

std::string program_path() {
  char path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, n);
}

}  // namespace jd::test
