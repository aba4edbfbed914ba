/*
 * Looks up an environment variable and reads its text as on or off.
 */
#include "runtime/environment_switch.h"

#include "platform/process/environment.h"

namespace jd {

bool switch_value_is_on(std::string_view value) {
  if (value.empty()) return false;
  char first = value.front();
  if (first == 't' || first == 'T' || first == 'y' || first == 'Y') return true;
  // The loop runs on after a nonzero digit, since a later character can still decide: 10 is on, 00
  // and 1x are off.
  bool nonzero = false;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    nonzero = nonzero || c != '0';
  }
  return nonzero;
}

bool environment_switch(std::string_view name) {
  const char* value = platform::environment_text(name);
  return value != nullptr && switch_value_is_on(value);
}

}  // namespace jd
