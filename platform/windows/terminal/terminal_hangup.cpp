#include "platform/terminal/terminal_hangup.h"

#include <windows.h>

namespace jd::platform {
namespace {

bool aborted(const IoResult& result) {
  return (!result.ok || result.count == 0) &&
         static_cast<DWORD>(result.error) == ERROR_OPERATION_ABORTED;
}

}  // namespace

// A console read that a control event interrupts ends with ERROR_OPERATION_ABORTED: it
// succeeds with 0 bytes (control-C, control-BREAK) or fails (the window closing).
bool read_may_be_aborted(Handle, const IoResult& result) { return aborted(result); }

// A console has no hang-up of its own (closing its window is an event): when no event ended
// the process, a read that gave 0 bytes is the end of the input like any other, and one that
// failed is a failed read with its code and text.
bool read_ended_by_hangup(Handle, const IoResult&) { return false; }

int aborted_read_code() { return ERROR_OPERATION_ABORTED; }

}  // namespace jd::platform
