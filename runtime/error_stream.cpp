#include "runtime/error_stream.h"

#include <atomic>

#include "platform/append_file.h"
#include "platform/environment.h"
#include "platform/file_io.h"

namespace jd {
namespace {

std::atomic<bool> g_redirection_applied{false};
std::atomic<bool> g_error_stream_lost{false};

platform::Handle error_handle() {
  return static_cast<platform::Handle>(platform::StandardStream::Error);
}

}  // namespace

void apply_error_stream_redirection() {
  if (g_redirection_applied.exchange(true)) return;
  const char* name = platform::environment_text("FORT0");
  if (name == nullptr) return;
  if (!platform::reopen_standard_error_for_append(name, nullptr)) g_error_stream_lost = true;
}

bool write_text_stream(platform::Handle handle, std::string_view text) {
  char chunk[4096];
  std::size_t used = 0;
  bool ok = true;
  for (char c : text) {
    if (used + 2 > sizeof chunk) {
      ok = platform::write_all(handle, chunk, used).ok && ok;
      used = 0;
    }
    if (c == '\n') chunk[used++] = '\r';
    chunk[used++] = c;
  }
  if (used > 0) ok = platform::write_all(handle, chunk, used).ok && ok;
  return ok;
}

void write_error_stream(std::string_view text) {
  if (!g_error_stream_lost) write_text_stream(error_handle(), text);
}

void write_error_stream_bytes(std::string_view bytes) {
  if (!g_error_stream_lost) platform::write_all(error_handle(), bytes.data(), bytes.size());
}

std::string to_text_stream(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace jd
