// The machine context of a signal on a processor whose registers are not known here: the
// exception is reported without its addresses and the verbose traceback without a dump.
#include "platform/processor/machine_registers.h"

#include "platform/processor/machine_context.h"

namespace jd::platform {

ContextAddresses context_addresses(const void*) { return {}; }

MachineRegisters read_machine_registers(const void*) { return {}; }

}  // namespace jd::platform
