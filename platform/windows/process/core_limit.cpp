#include "platform/process/core_limit.h"

#include <windows.h>

namespace jd::platform {

// Windows leaves no core file: what a crash would leave is a dialog box (and the crash
// report it offers), which the process's error mode turns off: for a critical error, for a
// fault of the program, and for a file that cannot be opened.
bool forbid_core_files() {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  return true;
}

}  // namespace jd::platform
