// Connecting a default unit to the file or device that an environment variable names.
#pragma once

#include <string>
#include <string_view>

#include "console/unit_block.h"
#include "platform/files/handle.h"
#include "platform/files/open_by_name.h"
#include "runtime/runtime_condition.h"

namespace jd {

struct Connection {
  platform::Handle handle = platform::kNoHandle;
  std::string file_name;        // the full path of a file, or the device's name without extension
  bool opened_by_name = false;  // a handle of the run's own, closed at the end of the run
  bool read_only = false;       // only the read-only retry succeeded
  RuntimeCondition failure = kNoCondition;  // the condition of a failed open
  int system_error = 0;  // kept as the unit's last system error for some failures
};

// Connects by the value of FOR_READ or FOR_PRINT: trims it, consults the device table,
// makes a file name a full path and opens it (with the read-only retry). A device is opened
// without creating anything; a file that is a pipe only in the unit's direction.
Connection connect_by_name(std::string_view variable_value, platform::Direction direction);

// Opens the console device "CONIN$" or "CONOUT$" by name, when a standard descriptor is not open.
Connection connect_console_by_name(std::string_view console_name);

// A default unit without its variable: the standard descriptor under the console's name
// ("CONIN$" or "CONOUT$"), or that console opened by name when the descriptor is not open.
Connection connect_console(platform::StandardStream stream, std::string_view console_name);

// Gives the unit its file name and, for a failed connection, the system error the report
// shows; a successful connection also gives it its handle and the handle's file type.
// Returns the failure's condition.
RuntimeCondition adopt_connection(UnitBlock& unit, const Connection& connection);

}  // namespace jd
