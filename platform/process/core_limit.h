// The process's core-file limit: the POSIX form of the system's error dialog boxes.
#pragma once

namespace jd::platform {

// Sets the soft core-file limit to 0, so that a crash leaves no core dump and no crash
// report; the hard limit stays. False when the system refuses.
bool forbid_core_files();

}  // namespace jd::platform
