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

// When no event ended the process, such a read of 0 bytes is no end of the input: it fails
// as a read that the system refused, with that code and its text.
bool read_ended_by_hangup(Handle, const IoResult& result) {
  return result.ok && result.count == 0 && aborted(result);
}

int aborted_read_code() { return ERROR_OPERATION_ABORTED; }

}  // namespace jd::platform
