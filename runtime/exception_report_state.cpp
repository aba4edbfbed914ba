#include "runtime/exception_report_state.h"

#include <new>

namespace jd {
namespace {
ExceptionReportState* g_state = nullptr;
}

ExceptionReportState* exception_report_state() { return g_state; }

bool create_exception_report_state() {
  if (g_state == nullptr) g_state = new (std::nothrow) ExceptionReportState();
  return g_state != nullptr;
}

void release_exception_report_state() {
  delete g_state;
  g_state = nullptr;
}

}  // namespace jd
