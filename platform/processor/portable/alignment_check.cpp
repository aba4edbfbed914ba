#include "platform/posix/signals/alignment_check.h"

namespace jd::platform {

// Elsewhere a misaligned access is not trapped by a flag the program sets: on aarch64 an
// ordinary load or store is not checked at all in user mode, and the accesses that must be
// aligned (exclusive and atomic ones) always are.
void disarm_alignment_check() {}

}  // namespace jd::platform
