#include "runtime/format_message.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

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

// One placeholder: "%" [flags] [width] ["." precision] [length] conversion.
struct Placeholder {
  std::string_view flags;
  int width = -1;
  int precision = -1;
  int length_bits = 32;
  char conversion = '\0';
  std::size_t end = 0;  // index just past the conversion character
};

constexpr int kMaxFieldDigits = 3;  // widths and precisions up to 999

// Reads up to kMaxFieldDigits digits at `i`; -1 when there are none, -2 when there are more.
int read_field(std::string_view templ, std::size_t& i) {
  int value = 0, digits = 0;
  while (i < templ.size() && templ[i] >= '0' && templ[i] <= '9') {
    if (++digits > kMaxFieldDigits) return -2;
    value = value * 10 + (templ[i++] - '0');
  }
  return digits == 0 ? -1 : value;
}

bool parse_placeholder(std::string_view templ, std::size_t start, Placeholder& p) {
  std::size_t i = start + 1;
  std::size_t flags_start = i;
  while (i < templ.size() && std::strchr("-+ #0", templ[i]) != nullptr && templ[i] != '\0') ++i;
  p.flags = templ.substr(flags_start, i - flags_start);
  if (p.flags.size() > 5) return false;
  p.width = read_field(templ, i);
  if (p.width == -2) return false;
  if (i < templ.size() && templ[i] == '.') {
    ++i;
    p.precision = read_field(templ, i);
    if (p.precision == -2) return false;
    if (p.precision == -1) p.precision = 0;
  }
  if (templ.substr(i, 2) == "hh") {
    p.length_bits = 8;
    i += 2;
  } else if (templ.substr(i, 2) == "ll") {
    p.length_bits = 64;
    i += 2;
  } else if (i < templ.size() && templ[i] == 'h') {
    p.length_bits = 16;
    ++i;
  } else if (i < templ.size() && templ[i] == 'l') {
    p.length_bits = 32;
    ++i;
  }
  if (i >= templ.size()) return false;
  p.conversion = templ[i];
  p.end = i + 1;
  return true;
}

std::int64_t as_signed(std::int64_t n, int bits) {
  switch (bits) {
    case 8: return static_cast<std::int8_t>(n);
    case 16: return static_cast<std::int16_t>(n);
    case 32: return static_cast<std::int32_t>(n);
    default: return n;
  }
}

std::uint64_t as_unsigned(std::int64_t n, int bits) {
  std::uint64_t u = static_cast<std::uint64_t>(n);
  return bits == 64 ? u : u & ((std::uint64_t{1} << bits) - 1);
}

void put_number(TextSink& sink, const Placeholder& p, std::int64_t n) {
  // The width and precision go in as arguments; a negative precision counts as none.
  char conversion[32];
  std::snprintf(conversion, sizeof conversion, "%%%.*s*.*ll%c", static_cast<int>(p.flags.size()),
                p.flags.data(), p.conversion);
  char text[1100];
  int width = p.width < 0 ? 0 : p.width;
  int written;
  if (p.conversion == 'd' || p.conversion == 'i') {
    written = std::snprintf(text, sizeof text, conversion, width, p.precision,
                            static_cast<long long>(as_signed(n, p.length_bits)));
  } else {
    written = std::snprintf(text, sizeof text, conversion, width, p.precision,
                            static_cast<unsigned long long>(as_unsigned(n, p.length_bits)));
  }
  if (written > 0) sink.put(std::string_view(text, static_cast<std::size_t>(written)));
}

void put_text(TextSink& sink, const Placeholder& p, std::string_view text) {
  if (p.precision >= 0 && text.size() > static_cast<std::size_t>(p.precision))
    text = text.substr(0, static_cast<std::size_t>(p.precision));
  std::size_t width = p.width < 0 ? 0 : static_cast<std::size_t>(p.width);
  std::size_t pad = width > text.size() ? width - text.size() : 0;
  bool left = p.flags.find('-') != std::string_view::npos;
  if (!left) sink.put(' ', pad);
  sink.put(text);
  if (left) sink.put(' ', pad);
}

void put_char(TextSink& sink, const Placeholder& p, std::int64_t n) {
  char c = static_cast<char>(n);
  Placeholder as_text = p;
  as_text.precision = -1;
  put_text(sink, as_text, std::string_view(&c, 1));
}

bool takes_value(char conversion) {
  return conversion != '\0' && std::strchr("diuoxXcs", conversion) != nullptr;
}

// Formats one placeholder if it can take the next value; false leaves it as it stands.
bool put_placeholder(TextSink& sink, const Placeholder& p, const ReportValue* value) {
  switch (p.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      if (value == nullptr || value->is_text) return false;
      put_number(sink, p, value->number);
      return true;
    case 'c':
      if (value == nullptr || value->is_text) return false;
      put_char(sink, p, value->number);
      return true;
    case 's':
      if (value == nullptr || !value->is_text) return false;
      put_text(sink, p, value->text);
      return true;
    default: return false;
  }
}

void format_into(TextSink& sink, std::string_view templ, std::span<const ReportValue> values) {
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < templ.size()) {
    if (templ[i] != '%') {
      sink.put(templ[i++]);
      continue;
    }
    Placeholder p;
    if (!parse_placeholder(templ, i, p)) {
      sink.put(templ[i++]);
      continue;
    }
    if (p.conversion == '%') {
      sink.put('%');
    } else {
      const ReportValue* value = next < values.size() ? &values[next] : nullptr;
      if (!put_placeholder(sink, p, value)) sink.put(templ.substr(i, p.end - i));
      // Like printf, each conversion takes its value, even one it cannot show.
      if (value != nullptr && takes_value(p.conversion)) ++next;
    }
    i = p.end;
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
