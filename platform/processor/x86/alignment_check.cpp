#include "platform/posix/signals/alignment_check.h"

namespace jd::platform {

// Bit 18 of the flags register.
void disarm_alignment_check() {
#if defined(__x86_64__)
  asm volatile("pushfq\n\tandq $~0x40000, (%%rsp)\n\tpopfq" ::: "memory", "cc");
#else
  asm volatile("pushfl\n\tandl $~0x40000, (%%esp)\n\tpopfl" ::: "memory", "cc");
#endif
}

}  // namespace jd::platform
