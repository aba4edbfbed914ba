#include "console/connect_default_input.h"

#include "console/connect_by_name.h"
#include "console/read_record.h"
#include "console/unit_table.h"
#include "platform/process/environment.h"

namespace jd {
namespace {

constexpr std::string_view kConsoleInput = "CONIN$";

}  // namespace

RuntimeCondition connect_default_input(UnitBlock& unit) {
  std::optional<std::string> for_read = platform::environment_value("FOR_READ");
  Connection c = for_read ? connect_by_name(*for_read, platform::Direction::Input)
                          : connect_console(platform::StandardStream::Input, kConsoleInput);
  if (RuntimeCondition failure = adopt_connection(unit, c); failure != kNoCondition) return failure;
  if (RuntimeCondition failure = begin_input_records(unit); failure != kNoCondition) return failure;
  unit.connected = true;
  note_unit_connected(unit);
  return kNoCondition;
}

}  // namespace jd
