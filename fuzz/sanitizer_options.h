// AddressSanitizer's options for a fuzz target, included once by its source. Allocations are
// not filled with a pattern (AddressSanitizer finds no reads of unset memory anyway), and
// freed memory waits in a quarantine of 16 MiB rather than 256 before it is used again: far
// more than one input's allocations, so a use after free within an input is still caught,
// while the memory of earlier inputs is reused instead of fresh pages being taken for each.
#pragma once

extern "C" const char* __asan_default_options() {
  return "max_malloc_fill_size=0:quarantine_size_mb=16";
}
