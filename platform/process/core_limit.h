// No error dialog boxes after a crash: on Windows the process's error mode (no dialog for
// critical errors, general-protection faults and files the system cannot open); on POSIX its
// core-file limit, their POSIX form.
#pragma once

namespace jd::platform {

// Sets the error mode; on POSIX the soft core-file limit to 0, so that a crash leaves no core
// dump and no crash report (the hard limit stays). False when the system refuses.
bool forbid_core_files();

}  // namespace jd::platform
