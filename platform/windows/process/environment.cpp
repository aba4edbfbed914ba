#include "platform/process/environment.h"

#include <cstdlib>

#include "platform/files/name_match.h"

namespace jd::platform {

// The C library's copy of the environment, which _putenv keeps up to date. The system's own
// entries for the current directory of each drive ("=C:=C:\work") have a name that begins
// with "=": the name's end is looked for after its first character.
const char* environment_text(std::string_view name) {
  for (char** entry = _environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    std::size_t eq = text.find('=', 1);
    if (eq == std::string_view::npos) continue;
    if (same_name(text.substr(0, eq), name)) return *entry + eq + 1;
  }
  return nullptr;
}

}  // namespace jd::platform
