// The buffer in which a report (its line and traceback) is built before it is written.
#pragma once

#include <cstddef>
#include <string_view>

namespace jd {

inline constexpr std::size_t kReportBufferSize = 16384;

// The formats are C99's on every system: on Windows the C library is built to format so
// (__USE_MINGW_ANSI_STDIO), and the compiler is told to check them so.
#if defined(_WIN32)
#define JDCONVERT_PRINTF_FORMAT __attribute__((format(gnu_printf, 2, 3)))
#else
#define JDCONVERT_PRINTF_FORMAT __attribute__((format(printf, 2, 3)))
#endif

// Appends texts to memory that it does not own and that holds a terminated text already
// (the report line); the report is the text up to the first zero byte.
class ReportBuffer {
 public:
  ReportBuffer(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}

  // Appends `text`. A text that does not fit, with its terminating zero, is written over
  // the last bytes of the buffer instead (cut to the buffer when longer than it).
  void append(std::string_view text);
  // The same for a text formatted like printf.
  void append_formatted(const char* format, ...) JDCONVERT_PRINTF_FORMAT;
  // Appends the formatted text only if it fits; false, with nothing written, when not.
  bool append_formatted_if_fits(const char* format, ...) JDCONVERT_PRINTF_FORMAT;

  std::string_view text() const;
  // Characters that still fit, the terminating zero left out.
  std::size_t free_space() const;
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t length() const;
  // Where a text of `size` characters goes; `size` is cut to the buffer when longer than it.
  std::size_t place(std::size_t& size) const;
  char* data_;
  std::size_t capacity_;
};

}  // namespace jd
