// What the program offers its tests, its fuzzers and its coverage build, and nothing of the
// program itself calls: the counts of a coverage build, the fuzz targets' input and output,
// a harness's own ending of the process, and the floating-point control state as the
// processor holds it. Every other header of the platform's interface is what the layers above
// it ask.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/handle.h"

#ifdef JDCONVERT_COVERAGE
extern "C" void __gcov_dump(void);  // gcc's coverage run-time
extern "C" void __gcov_reset(void);
#endif

namespace jd::platform {

// The counts of a coverage build (make coverage): a process that ends through _exit, or by
// a signal, skips the exit work that writes them, so it writes them first. They start again
// from zero, so that what a process still runs afterwards (it may go on, when the signal's
// disposition lets it) is written by its next dump or at its exit. Nothing in any other build.
inline void write_coverage_counts() {
#ifdef JDCONVERT_COVERAGE
  __gcov_dump();
  __gcov_reset();
#endif
}

#ifdef JDCONVERT_FUZZ_INPUT
// The fuzz targets' input, in their build only: reads of `handle` take the bytes from memory
// instead of asking the system, as many as asked and left, and moving the position back
// (move_position_back) moves it in the memory, or fails with ESPIPE when the handle is a
// pipe. The handle stays a real descriptor of the kind it stands for, which every other
// question about it asks. nullptr takes the input away.
struct FuzzInput {
  Handle handle = kNoHandle;
  const char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  bool is_pipe = false;
};
void place_fuzz_input(FuzzInput* input);
FuzzInput* fuzz_input_of(Handle handle);

// The fuzz targets' output, in their build only: every write to a handle named here succeeds
// at once without the system, as a write to /dev/null would (where the targets send it).
void discard_fuzz_output(Handle handle);
#endif

// A harness that runs the program's routines many times in one process (the fuzzer) can
// divert the process's endings (end_process, end_process_at_once) to a function of its own,
// which must not return: it throws or jumps back into the harness. The program never
// diverts them; nullptr undoes it.
using ProcessEnding = void (*)(std::uint32_t status);
void divert_process_ending(ProcessEnding ending);

// The floating-point control state as the processor holds it, for checking it from inside a
// run: on x86 the x87 control word and MXCSR, on every processor what <cfenv> tells.
struct FloatingPointControl {
  bool has_x87 = false;
  std::uint16_t x87_control_word = 0;
  bool has_sse = false;
  std::uint32_t sse_control = 0;  // MXCSR
  int trapped = 0;                // the exceptions that trap, as fegetexcept() names them
  int rounding = 0;               // fegetround()
  int raised_flags = 0;           // fetestexcept(FE_ALL_EXCEPT)
};
FloatingPointControl floating_point_control();

}  // namespace jd::platform
