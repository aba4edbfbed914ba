/*
 * Formats the registers of an exception as text blocks in a report buffer, in a fixed order.
 * Groups and the floating-point area are left out, heading included, when the context does not
 * hold them.
 */
#include "runtime/traceback_registers.h"

#include <cstring>

namespace jd {
namespace {

// Register values start in this column, behind the label and its colon.
constexpr int kValueColumn = 16;

void append_group(const char* heading, const platform::RegisterGroup& group, ReportBuffer& buffer) {
  if (group.count == 0) return;
  buffer.append_formatted("Exception Context:  %s\n\n", heading);
  for (std::size_t i = 0; i < group.count; ++i) {
    const platform::RegisterValue& r = group.values[i];
    // A three-letter name gives 16 - 3 - 1 = 12 blanks, so its value starts behind 16 characters.
    // From 15 letters on the result drops below 1, and one blank still separates label and value.
    int pad = kValueColumn - static_cast<int>(std::strlen(r.name)) - 1;
    // Both stars take a width from the arguments: the first prints an empty string as padding, the
    // second fills the value with zeros up to r.digits.
    buffer.append_formatted("%s:%*s%0*llX\n", r.name, pad < 1 ? 1 : pad, "", r.digits,
                            static_cast<unsigned long long>(r.value));
  }
  buffer.append("\n");
}

void append_float_area(const platform::MachineRegisters& registers, ReportBuffer& buffer) {
  if (!registers.has_float_area) return;
  buffer.append("Exception Context:  Floating Point RegisterArea.\n\n");
  for (std::size_t i = 0; i < registers.float_area.size(); ++i) {
    const platform::FloatRegisterImage& st = registers.float_area[i];
    // The 0 behind %zu is literal text, so index 3 is shown as RegisterArea[30].
    buffer.append_formatted("RegisterArea[%zu0]:  %4.4X %8.8X %8.8X\n", i, st.exponent, st.high,
                            st.low);
  }
  buffer.append("\n");
}

}  // namespace

void append_exception_context_dump(const platform::MachineRegisters& registers,
                                   ReportBuffer& buffer) {
  buffer.append("\nHex Dump Of Exception Record Context Information:\n\n");
  append_group("Processor Control and Status Registers.", registers.control, buffer);
  append_group("Processor Integer Registers.", registers.integer, buffer);
  append_group("Processor Segment Registers.", registers.segment, buffer);
  append_group("Floating Point Control and Status Registers.", registers.float_control, buffer);
  append_float_area(registers, buffer);
}

}  // namespace jd
