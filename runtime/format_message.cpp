#include "runtime/format_message.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "runtime/message_catalogue.h"

namespace jd {
namespace {

// Characters go into a fixed buffer as far as they fit; the length counts them all.
class TextSink {
 public:
  TextSink(char* out, std::size_t capacity) : out_(out), capacity_(capacity) { terminate(); }

  void put(std::string_view text) {
    for (char c : text) put(c);
  }
  void put(char c, std::size_t times = 1) {
    for (; times > 0; --times) {
      if (length_ + 1 < capacity_) out_[length_] = c;
      ++length_;
    }
    terminate();
  }
  std::size_t length() const { return length_; }

 private:
  void terminate() {
    if (capacity_ > 0) out_[length_ + 1 < capacity_ ? length_ : capacity_ - 1] = '\0';
  }
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

// The placeholders of the catalogue's templates. Numbers are shown at the width the
// program's report format gives them, 32 bits: "%d" and "%ld" signed, "%lx" unsigned in
// lower-case hexadecimal. Every other "%" is text.
enum class Placeholder { None, Decimal, Hexadecimal, Text };

// The placeholder that begins at `templ`, and in `length` its characters.
Placeholder placeholder_at(std::string_view templ, std::size_t& length) {
  constexpr std::pair<std::string_view, Placeholder> kPlaceholders[] = {
      {"%d", Placeholder::Decimal},
      {"%ld", Placeholder::Decimal},
      {"%lx", Placeholder::Hexadecimal},
      {"%s", Placeholder::Text},
  };
  for (const auto& [text, placeholder] : kPlaceholders) {
    if (templ.starts_with(text)) {
      length = text.size();
      return placeholder;
    }
  }
  return Placeholder::None;
}

// Writes `value` for `placeholder`; false when it is of the other kind.
bool put_value(TextSink& sink, Placeholder placeholder, const ReportValue& value) {
  if ((placeholder == Placeholder::Text) != value.is_text) return false;
  if (value.is_text) {
    sink.put(value.text);
    return true;
  }
  char digits[16];  // holds any 32-bit number
  const std::to_chars_result shown =
      placeholder == Placeholder::Decimal
          ? std::to_chars(digits, digits + sizeof digits, static_cast<std::int32_t>(value.number))
          : std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(value.number),
                          16);
  sink.put(std::string_view(digits, static_cast<std::size_t>(shown.ptr - digits)));
  return true;
}

void format_into(TextSink& sink, std::string_view templ, std::span<const ReportValue> values) {
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < templ.size()) {
    std::size_t length = 1;
    const Placeholder placeholder = placeholder_at(templ.substr(i), length);
    if (placeholder == Placeholder::None) {
      sink.put(templ[i++]);
      continue;
    }
    // Like printf, each placeholder takes its value, even one it cannot show; without a
    // value it stands as it is.
    if (next >= values.size() || !put_value(sink, placeholder, values[next]))
      sink.put(templ.substr(i, length));
    if (next < values.size()) ++next;
    i += length;
  }
}

// Templates are copied into a buffer of this many characters before they are used.
constexpr std::size_t kTemplateCapacity = 392;

}  // namespace

std::size_t format_message(char* out, std::size_t capacity, std::string_view templ,
                           std::span<const ReportValue> values) {
  TextSink sink(out, capacity);
  format_into(sink, templ, values);
  return sink.length();
}

std::string_view report_prefix(Severity severity) {
  switch (severity) {
    case Severity::None: return "forrtl";
    case Severity::Info: return "forrtl: info";
    case Severity::Error: return "forrtl: error";
    case Severity::Severe: return "forrtl: severe";
  }
  return "forrtl";
}

std::size_t format_report_line(char* out, std::size_t capacity, RuntimeCondition value,
                               std::span<const ReportValue> values) {
  std::string_view templ = message_template(value);
  if (templ.size() > kTemplateCapacity) templ = kMessageNotFound;
  TextSink sink(out, capacity);
  sink.put(report_prefix(severity_of(value)));
  char number[16];
  int n = std::snprintf(number, sizeof number, " (%i): ", condition_number(value));
  sink.put(std::string_view(number, static_cast<std::size_t>(n)));
  if (values.empty())
    sink.put(templ);
  else
    format_into(sink, templ, values);
  return sink.length();
}

}  // namespace jd
