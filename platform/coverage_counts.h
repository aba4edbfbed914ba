// The counts of a coverage build (make coverage): a process that ends through _exit, or by
// a signal, skips the exit work that writes them, so it writes them first. Nothing in any
// other build.
#pragma once

#ifdef JDCONVERT_COVERAGE
extern "C" void __gcov_dump(void);  // gcc's coverage run-time
#endif

namespace jd::platform {

inline void write_coverage_counts() {
#ifdef JDCONVERT_COVERAGE
  __gcov_dump();
#endif
}

}  // namespace jd::platform
