// The counts of a coverage build (make coverage): a process that ends through _exit, or by
// a signal, skips the exit work that writes them, so it writes them first. They start again
// from zero, so that what a process still runs afterwards (it may go on, when the signal's
// disposition lets it) is written by its next dump or at its exit. Nothing in any other build.
#pragma once

#ifdef JDCONVERT_COVERAGE
extern "C" void __gcov_dump(void);  // gcc's coverage run-time
extern "C" void __gcov_reset(void);
#endif

namespace jd::platform {

inline void write_coverage_counts() {
#ifdef JDCONVERT_COVERAGE
  __gcov_dump();
  __gcov_reset();
#endif
}

}  // namespace jd::platform
