#include "runtime/format_message.h"

#include <cstdio>

namespace jd {

std::string format_message(std::string_view templ, std::initializer_list<ReportValue> values) {
  std::string out;
  const ReportValue* next = values.begin();
  for (std::size_t i = 0; i < templ.size(); ++i) {
    char c = templ[i];
    if (c != '%' || i + 1 >= templ.size()) {
      out += c;
      continue;
    }
    std::size_t j = i + 1;
    if (templ[j] == '%') { out += '%'; i = j; continue; }
    bool is_long = templ[j] == 'l';
    if (is_long) ++j;
    if (j >= templ.size() || next == values.end()) { out += c; continue; }
    char conv = templ[j];
    char text[32];
    switch (conv) {
      case 'd': case 'i':
        if (is_long) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(next->number));
        else std::snprintf(text, sizeof text, "%d", static_cast<int>(next->number));
        out += text;
        break;
      case 'x':
        if (is_long) std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(next->number));
        else std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(next->number));
        out += text;
        break;
      case 's':
        out += next->text;
        break;
      default:
        out += c;
        continue;
    }
    ++next;
    i = j;
  }
  return out;
}

}  // namespace jd
