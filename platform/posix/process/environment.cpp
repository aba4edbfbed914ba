#include "platform/process/environment.h"

#include <unistd.h>

#include "platform/files/name_match.h"

namespace jd::platform {
namespace {

// same_name's test of the first character alone, which most variables fail, before their
// length is known. The program never sets a locale, and in the C locale std::toupper folds
// a to z and nothing else.
char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool may_match(const char* entry, std::string_view name) {
  return name.empty() || folded(entry[0]) == folded(name.front());
}

}  // namespace

const char* environment_text(std::string_view name) {
  for (char** entry = environ; entry && *entry; ++entry) {
    if (!may_match(*entry, name)) continue;
    std::string_view text(*entry);
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    if (same_name(text.substr(0, eq), name)) return *entry + eq + 1;
  }
  return nullptr;
}

}  // namespace jd::platform
