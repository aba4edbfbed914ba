// The text of one report, built in memory obtained for it alone.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "runtime/report_buffer.h"
#include "runtime/report_value.h"
#include "runtime/runtime_condition.h"

namespace jd {

// Where a report's memory comes from.
struct ReportMemory {
  char* (*obtain)(std::size_t size);  // nullptr when it cannot be obtained
  void (*release)(char* memory, std::size_t size);
};

// Not the heap: a report may be written in a signal handler that interrupted it. The
// thread's own reserved report buffer, else pages from the system.
ReportMemory reserved_report_memory();

// The report line of a condition, in the report buffer (16384 bytes, or that much beyond
// the line when the line alone does not fit in it). When that buffer cannot be obtained the
// line goes into a buffer of the size it needs and takes no traceback; when that cannot be
// obtained either, the text is the condition number alone, without prefix or line end.
class ReportText {
 public:
  ReportText(RuntimeCondition value, std::span<const ReportValue> values,
             ReportMemory memory = reserved_report_memory());
  ~ReportText() { release(); }
  ReportText(const ReportText&) = delete;
  ReportText& operator=(const ReportText&) = delete;

  // The report buffer was obtained, so a traceback can be appended to it.
  bool takes_traceback() const { return in_report_buffer_; }
  ReportBuffer& buffer() { return buffer_; }
  std::string_view text() const { return buffer_.text(); }
  // Gives the memory back; the text is empty afterwards.
  void release();

 private:
  ReportMemory memory_;
  char* memory_block_ = nullptr;
  std::size_t memory_size_ = 0;
  bool in_report_buffer_ = false;
  char number_[16] = {};
  ReportBuffer buffer_{nullptr, 0};
};

}  // namespace jd
