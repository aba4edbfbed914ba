#include "runtime/error_stream.h"

#include <algorithm>
#include <atomic>

#include "platform/files/append_file.h"
#include "platform/files/file_io.h"
#include "platform/process/environment.h"

namespace jd {
namespace {

std::atomic<bool> g_redirection_applied{false};
std::atomic<bool> g_redirected{false};  // the error stream is the file FORT0 names
std::atomic<bool> g_error_stream_lost{false};
std::atomic<platform::Handle> g_redirected_handle{platform::kNoHandle};

// Its handle, while the error stream has one: the standard error as the process found it
// (none when it was not open then), or the file FORT0 named.
platform::Handle error_handle() {
  if (g_error_stream_lost) return platform::kNoHandle;
  if (g_redirected) return g_redirected_handle.load();
  return platform::standard_handle(platform::StandardStream::Error);
}

}  // namespace

void apply_error_stream_redirection() {
  if (g_redirection_applied.exchange(true)) return;
  const char* name = platform::environment_text("FORT0");
  if (name == nullptr) return;
  platform::Handle file = platform::redirect_standard_error_for_append(name, nullptr);
  if (file != platform::kNoHandle) {
    g_redirected_handle = file;
    g_redirected = true;
  } else {
    g_error_stream_lost = true;
  }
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

std::size_t text_stream_length(std::string_view text) {
  return text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void write_error_stream(std::string_view text) {
  if (platform::Handle handle = error_handle(); handle != platform::kNoHandle)
    write_text_stream(handle, text);
}

void write_error_stream_bytes(std::string_view bytes) {
  if (platform::Handle handle = error_handle(); handle != platform::kNoHandle)
    platform::write_all(handle, bytes.data(), bytes.size());
}

}  // namespace jd
