/*
 * Searches the environment in order, comparing names with same_name, and the first match wins.
 * Entries without "=" are skipped.
 */
#include "platform/process/environment.h"

#include <unistd.h>

#include "platform/files/name_match.h"

namespace jd::platform {

const char* environment_text(std::string_view name) {
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    // Points into the environment's own text, so it may become invalid when the environment
    // changes; environment_value gives a copy instead.
    if (same_name(text.substr(0, eq), name)) return *entry + eq + 1;
  }
  return nullptr;
}

std::optional<std::string> environment_value(std::string_view name) {
  const char* value = environment_text(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace jd::platform
