// The environment of the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jd::platform {

// The value of the first variable whose name matches without regard to case.
std::optional<std::string> environment_value(std::string_view name);

// The same value as the environment holds it (NUL-terminated), without copying it; nullptr
// when no variable matches. It stays valid while the environment is not changed.
const char* environment_text(std::string_view name);

}  // namespace jd::platform
