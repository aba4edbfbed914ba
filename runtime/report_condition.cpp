#include "runtime/report_condition.h"

#include <cstdio>
#include <string>

#include "platform/process.h"
#include "runtime/close_all_units.h"
#include "runtime/error_stream.h"
#include "runtime/format_message.h"
#include "runtime/message_catalogue.h"

namespace jd {
namespace {

const char* prefix_of(Severity severity) {
  switch (severity) {
    case Severity::None: return "forrtl";
    case Severity::Info: return "forrtl: info";
    case Severity::Error: return "forrtl: error";
    case Severity::Severe: return "forrtl: severe";
  }
  return "forrtl";
}

}  // namespace

void report_condition(RuntimeCondition value, std::initializer_list<ReportValue> values) {
  std::string_view templ = message_template(value);
  std::string message = values.size() > 0 ? format_message(templ, values) : std::string(templ);
  char head[64];
  std::snprintf(head, sizeof head, "%s (%i): ", prefix_of(severity_of(value)),
                condition_number(value));
  write_error_stream(std::string(head) + message);
  if (severity_of(value) != Severity::Severe) return;
  close_all_units();
  platform::end_process(value);
}

}  // namespace jd
