// Filling a message template's printf placeholders with a condition's values.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/report_value.h"

namespace jd {

// Formats `templ` by the rules of printf for the placeholders the catalogue uses
// (%d, %i, %s, %lx, %ld, %%). A placeholder without a value is left as it stands.
std::string format_message(std::string_view templ, std::initializer_list<ReportValue> values);

}  // namespace jd
