/*
 * Appends report text behind the text already in borrowed memory. No length is stored: each call
 * finds the end by searching for the zero byte, so every write must leave one.
 */
#include "runtime/report_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace jd {

std::size_t ReportBuffer::length() const { return capacity_ == 0 ? 0 : strnlen(data_, capacity_); }

std::string_view ReportBuffer::text() const { return {data_, length()}; }

std::size_t ReportBuffer::free_space() const {
  std::size_t used = length() + 1;
  return used >= capacity_ ? 0 : capacity_ - used;
}

// Needs a capacity above zero, which the appending methods check first. With capacity 16 and 9
// characters held, 6 fit; a text of 8 goes to 16 - 1 - 8 = 7 and overwrites the old end.
std::size_t ReportBuffer::place(std::size_t& size) const {
  if (size <= free_space()) return length();
  if (size > capacity_ - 1) size = capacity_ - 1;
  return capacity_ - 1 - size;
}

void ReportBuffer::append(std::string_view text) {
  if (capacity_ == 0) return;
  std::size_t size = text.size();
  std::size_t at = place(size);
  std::memcpy(data_ + at, text.data(), size);
  data_[at + size] = '\0';
}

void ReportBuffer::append_formatted(const char* format, ...) {
  if (capacity_ == 0) return;
  va_list args, measure;
  va_start(args, format);
  // Measuring uses up an argument list, so the writing pass needs its own.
  va_copy(measure, args);
  int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (needed > 0) {
    std::size_t size = static_cast<std::size_t>(needed);
    std::size_t at = place(size);
    std::vsnprintf(data_ + at, size + 1, format, args);
  }
  va_end(args);
}

bool ReportBuffer::append_formatted_if_fits(const char* format, ...) {
  va_list args, measure;
  va_start(args, format);
  va_copy(measure, args);
  int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  bool fits = needed >= 0 && static_cast<std::size_t>(needed) <= free_space();
  if (fits) std::vsnprintf(data_ + length(), static_cast<std::size_t>(needed) + 1, format, args);
  va_end(args);
  return fits;
}

}  // namespace jd
