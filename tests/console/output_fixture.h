// Output units connected to a pipe or a file, and what reached them.
#pragma once

#include <optional>
#include <string>

#include "console/close_unit.h"
#include "console/connect_default_output.h"
#include "console/unit_block.h"
#include "platform/files/file_type.h"
#include "support/test_handles.h"

namespace jd::test {

// The default output unit, connected as FOR_PRINT (set or not) connects it.
class OutputUnit {
 public:
  explicit OutputUnit(std::optional<std::string> for_print, bool buffered = false) {
    unit.number = kDefaultOutputUnit;
    connection = connect_output_unit(unit, OutputSettings{std::move(for_print), buffered});
  }
  // Connected as to a standard handle, then writing through `handle` (which stays open).
  static void on_handle(OutputUnit& out, Handle handle) {
    out.unit.handle = handle;
    out.unit.file_type = platform::file_type(handle);
    out.unit.output.cut_after_first_record = false;
  }
  ~OutputUnit() {
    unit.output.collected_length = 0;  // nothing more for the test's pipe or file
    close_unit(unit);
  }
  OutputUnit(const OutputUnit&) = delete;
  OutputUnit& operator=(const OutputUnit&) = delete;

  UnitBlock unit;
  RuntimeCondition connection;
};

}  // namespace jd::test
