#include "platform/signals/console_signals.h"

#include <windows.h>

#include "platform/signals/console_event_state.h"

namespace jd::platform {
namespace {

ConsoleEventHandler g_handler = nullptr;

// The system calls this on a thread it starts for the event. Control-C, control-BREAK and
// the window's closing go to the handler, which ends the process; any other event (a log-off,
// a shut-down) is declined, and so is one the handler declines: the next routine in the
// system's list takes it, the last one ending the process as the system does.
BOOL WINAPI on_console_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  set_console_event_pending(true);
  if (g_handler(static_cast<int>(event))) return TRUE;
  set_console_event_pending(false);
  return FALSE;
}

}  // namespace

// A process started with control-C ignored (the attribute a parent passes on) gets no
// control-C event at all: the system itself keeps it from the handler.
bool register_console_event_handler(ConsoleEventHandler handler) {
  g_handler = handler;
  return ::SetConsoleCtrlHandler(on_console_control, TRUE) != 0;
}

bool is_console_event_handler(const void* handler) {
  return handler == reinterpret_cast<const void*>(&on_console_control);
}

}  // namespace jd::platform
