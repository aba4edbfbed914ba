// The dump of the exception context that a verbose traceback begins with.
#pragma once

#include "platform/processor/machine_registers.h"
#include "runtime/report_buffer.h"

namespace jd {

// Appends "Hex Dump Of Exception Record Context Information:" and one block for each group
// of registers the context holds: control and status, integer, segment, floating-point
// control and status with the floating-point register area.
void append_exception_context_dump(const platform::MachineRegisters& registers,
                                   ReportBuffer& buffer);

}  // namespace jd
