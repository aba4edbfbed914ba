#include "runtime/close_all_units.h"

#include <atomic>

#include "platform/process_ending.h"
#include "runtime/exception_report_state.h"

namespace jd {
namespace {

// Set while units are connected: the units-connected flag and the work that closes them.
std::atomic<UnitsCloser> g_units_closer{nullptr};

}  // namespace

void note_units_connected(UnitsCloser close_units) { g_units_closer.store(close_units); }

bool units_connected() { return g_units_closer.load() != nullptr; }

void forget_units_connected() { g_units_closer.store(nullptr); }

void close_all_units() {
  // The run-time keeps no counts of floating-point exceptions here, so the end of the run
  // has no summary to write.
  // The thread that began ending the process first closes the units; a later ending on the
  // other thread leaves them to it.
  if (!platform::claim_process_ending()) return;
  if (UnitsCloser close_units = g_units_closer.exchange(nullptr)) close_units();
  release_exception_report_state();
}

}  // namespace jd
