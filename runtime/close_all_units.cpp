#include "runtime/close_all_units.h"

#include <atomic>

#include "platform/process/process_ending.h"
#include "platform/process/protocol_pause.h"
#include "runtime/exception_report_state.h"

namespace jd {
namespace {

// Set while units are connected: the units-connected flag and the work that closes them.
std::atomic<bool> g_units_connected{false};
UnitsClosers g_closers;  // set once, by the main thread, before the flag
// Set by the first closing of the units: a unit that the main thread connects later (its
// first read, while an event's ending runs) is not closed by a second pass, which would find
// the first one's records taken.
std::atomic<bool> g_units_closed{false};

// The thread that began ending the process first closes the units; a later ending on the
// other thread leaves them to it.
bool claim_the_units(std::uint32_t status) {
  if (!platform::claim_process_ending(status)) return false;
  platform::pause_at(platform::ProtocolStep::UnitsClaimed);
  return true;
}

// True once, for the first closing, and only while units are connected. The closers are read
// once the flag is seen: the main thread set them before it.
bool units_left_to_close() {
  return !g_units_closed.exchange(true) && g_units_connected.exchange(false);
}

}  // namespace

void note_units_connected(UnitsClosers closers) {
  if (g_closers.on_main_thread == nullptr) g_closers = closers;
  platform::pause_at(platform::ProtocolStep::UnitConnected);
  g_units_connected.store(true);
}

bool units_connected() { return g_units_connected.load(); }

void forget_units_connected() {
  g_units_connected.store(false);
  g_units_closed.store(false);
}

// The run-time keeps no counts of floating-point exceptions, so the end of the run has no
// summary to write before the units are closed.
void close_all_units(std::uint32_t status) {
  if (!claim_the_units(status)) return;
  if (units_left_to_close()) g_closers.on_main_thread();
  release_exception_report_state();
}

void close_all_units_beside_main_thread(std::uint32_t status) {
  if (!claim_the_units(status)) return;
  if (units_left_to_close()) g_closers.beside_main_thread();
  release_exception_report_state();
}

}  // namespace jd
