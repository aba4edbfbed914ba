#include "runtime/error_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/files/append_file.h"
#include "platform/files/file_io.h"
#include "platform/process/environment.h"
#include "platform/process/process_ending.h"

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

namespace {

// A thread other than the main one is the console event's, ending the run: no write of its may
// wait past the ending's patience, whatever the stream does.
platform::IoResult write_lines_of_this_thread(platform::Handle handle, const char* bytes,
                                              std::size_t size) {
  if (platform::on_main_thread()) return platform::write_lines(handle, bytes, size);
  return platform::write_lines_within(handle, bytes, size, platform::kEndingPatienceMs);
}

// Text stream writes, each LF as CR LF, gathered without obtaining memory and written in whole
// lines: a process that ends in the middle leaves no line cut.
class TextStreamWrites {
 public:
  explicit TextStreamWrites(platform::Handle handle) : handle_(handle) {}

  void add(std::string_view text) {
    for (char c : text) {
      if (used_ + 2 > sizeof chunk_) write_whole_lines();
      if (c == '\n') chunk_[used_++] = '\r';
      chunk_[used_++] = c;
    }
  }
  bool finish() {
    if (used_ > 0) write(used_);
    return ok_;
  }

 private:
  // The lines the chunk holds; a line longer than the chunk goes as it is.
  void write_whole_lines() {
    std::size_t end = used_;
    while (end > 0 && chunk_[end - 1] != '\n') --end;
    write(end == 0 ? used_ : end);
  }
  void write(std::size_t count) {
    ok_ = write_lines_of_this_thread(handle_, chunk_, count).ok && ok_;
    std::memmove(chunk_, chunk_ + count, used_ - count);
    used_ -= count;
  }

  platform::Handle handle_;
  char chunk_[platform::kWholeWriteLimit];
  std::size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace

bool write_text_stream(platform::Handle handle, std::string_view text) {
  TextStreamWrites writes(handle);
  writes.add(text);
  return writes.finish();
}

std::size_t text_stream_length(std::string_view text) {
  return text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void write_error_stream(std::string_view text) { write_error_stream(text, {}); }

void write_error_stream(std::string_view first, std::string_view then) {
  platform::Handle handle = error_handle();
  if (handle == platform::kNoHandle) return;
  TextStreamWrites writes(handle);
  writes.add(first);
  writes.add(then);
  writes.finish();
}

void write_error_stream_bytes(std::string_view bytes) {
  if (platform::Handle handle = error_handle(); handle != platform::kNoHandle)
    write_lines_of_this_thread(handle, bytes.data(), bytes.size());
}

}  // namespace jd
