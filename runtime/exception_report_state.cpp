#include "runtime/exception_report_state.h"

namespace jd {
namespace {

// The record lives in static storage: released, it is only out of reach, so a report that
// another thread is writing at that moment never reads freed memory, and neither creating
// nor releasing it takes the heap's lock (the report path may run in a signal handler).
ExceptionReportState g_storage;
std::atomic<ExceptionReportState*> g_state{nullptr};

}  // namespace

ExceptionReportState* exception_report_state() { return g_state.load(); }

void create_exception_report_state() {
  if (g_state.load() != nullptr) return;
  g_storage.current_context = nullptr;
  g_storage.keep_running = false;
  g_storage.passed_on = false;
  g_state.store(&g_storage);
}

void release_exception_report_state() { g_state.store(nullptr); }

}  // namespace jd
