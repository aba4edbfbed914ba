// The processor's check of aligned accesses, which a program can arm on x86 (the flags'
// AC bit) and which then traps a misaligned load or store with SIGBUS. The fault handler of a
// system whose faults arrive as signals disarms it; each processor's room defines it
// (platform/processor/x86/, platform/processor/portable/).
#pragma once

namespace jd::platform {

// Turns the alignment check off for this thread, so that the fault handler's own work
// cannot trip it again. Touches no memory: safe as the first thing a signal handler does.
// Nothing to do on a processor without such a flag.
void disarm_alignment_check();

}  // namespace jd::platform
