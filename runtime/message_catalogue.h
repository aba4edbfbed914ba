// The run-time's message catalogue: a template in printf notation for each reachable condition.
#pragma once

#include <string_view>

#include "runtime/runtime_condition.h"

namespace jd {

inline constexpr std::string_view kMessageNotFound = "Message not found\n";

// The template of a condition value, ending in CR LF; kMessageNotFound for a value
// the catalogue does not hold.
std::string_view message_template(RuntimeCondition value);

}  // namespace jd
