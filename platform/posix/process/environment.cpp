#include "platform/process/environment.h"

#include <unistd.h>

#include "platform/files/name_match.h"

namespace jd::platform {

const char* environment_text(std::string_view name) {
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    if (same_name(text.substr(0, eq), name)) return *entry + eq + 1;
  }
  return nullptr;
}

}  // namespace jd::platform
