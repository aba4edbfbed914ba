#include "platform/process/environment.h"

namespace jd::platform {

std::optional<std::string> environment_value(std::string_view name) {
  const char* value = environment_text(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace jd::platform
