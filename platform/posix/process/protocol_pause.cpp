#if defined(JDCONVERT_PROTOCOL_PAUSES)
#include "platform/process/protocol_pause.h"

#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace jd::platform {
namespace {

// 0: not read yet; 1: no seed, no pause. The state of a generator every thread shares; a
// signal handler may step it too, so it is one atomic word.
std::atomic<std::uint64_t> g_state{0};

std::uint64_t next_choice() {
  std::uint64_t state = g_state.load();
  if (state == 0) {
    const char* seed = ::getenv("JDCONVERT_PAUSE_SEED");
    const std::uint64_t first = seed == nullptr ? 1 : (::strtoull(seed, nullptr, 10) | 2);
    g_state.compare_exchange_strong(state, first);
    state = g_state.load();
  }
  if (state == 1) return 0;
  std::uint64_t next = 0;
  do {  // xorshift64
    next = state;
    next ^= next << 13;
    next ^= next >> 7;
    next ^= next << 17;
  } while (!g_state.compare_exchange_weak(state, next));
  return next;
}

// How often a step pauses: a record is placed hundreds of times a run, the other steps a few.
unsigned one_in(ProtocolStep step) { return step == ProtocolStep::RecordPlaced ? 64 : 2; }

}  // namespace

void pause_at(ProtocolStep step) {
  const std::uint64_t choice = next_choice();
  if (choice == 0 || (choice >> 32) % one_in(step) != 0) return;
  // Up to two milliseconds: longer than the other thread's step, far shorter than any bound.
  const timespec moment{0, static_cast<long>(choice % 2000000)};
  ::nanosleep(&moment, nullptr);
}

}  // namespace jd::platform
#endif
