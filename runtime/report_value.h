// A value for a placeholder of a message template: a number or a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jd {

// A text value refers to the caller's characters (no copy is made, so a report obtains no
// memory for its values); it is used only during the report_condition call it is given to.
struct ReportValue {
  bool is_text = false;
  std::int64_t number = 0;
  std::string_view text;

  ReportValue(std::int64_t n) : number(n) {}                     // NOLINT: implicit on purpose
  ReportValue(int n) : number(n) {}                              // NOLINT
  ReportValue(std::string_view t) : is_text(true), text(t) {}    // NOLINT
  ReportValue(const char* t) : is_text(true), text(t) {}         // NOLINT
  ReportValue(const std::string& t) : is_text(true), text(t) {}  // NOLINT
};

}  // namespace jd
