#include "runtime/error_stream.h"

#include "platform/file_io.h"

namespace jd {

std::string to_text_stream(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void write_error_stream(std::string_view text) {
  std::string bytes = to_text_stream(text);
  platform::write_all(2, bytes.data(), bytes.size());
}

}  // namespace jd
