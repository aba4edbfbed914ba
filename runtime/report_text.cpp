#include "runtime/report_text.h"

#include <cstdio>

#include "platform/process/page_memory.h"
#include "runtime/format_message.h"

namespace jd {
namespace {

// Each thread keeps one report buffer of its own, so that two threads can report at once. A
// second report on the same thread while the first is built (a fault inside a report), or a
// line too long for the buffer, takes pages from the system.
struct ReservedBuffer {
  char bytes[kReportBufferSize];
  bool taken = false;
};
thread_local ReservedBuffer t_reserved;

char* obtain_reserved(std::size_t size) {
  if (t_reserved.taken || size > sizeof t_reserved.bytes) return platform::obtain_pages(size);
  t_reserved.taken = true;
  return t_reserved.bytes;  // the report line, written first, is terminated
}

void release_reserved(char* memory, std::size_t size) {
  if (memory == t_reserved.bytes)
    t_reserved.taken = false;
  else
    platform::release_pages(memory, size);
}

}  // namespace

ReportMemory reserved_report_memory() { return {obtain_reserved, release_reserved}; }

ReportText::ReportText(RuntimeCondition value, std::span<const ReportValue> values,
                       ReportMemory memory)
    : memory_(memory) {
  std::size_t line_length = format_report_line(nullptr, 0, value, values);
  std::size_t line_size = line_length + 1;
  std::size_t capacity =
      line_size <= kReportBufferSize ? kReportBufferSize : line_length + kReportBufferSize;
  memory_block_ = memory_.obtain(capacity);
  in_report_buffer_ = memory_block_ != nullptr;
  if (!in_report_buffer_) {
    capacity = line_size;
    memory_block_ = memory_.obtain(capacity);
  }
  if (memory_block_ != nullptr) {
    memory_size_ = capacity;
    format_report_line(memory_block_, capacity, value, values);
    buffer_ = ReportBuffer(memory_block_, capacity);
  } else {
    std::snprintf(number_, sizeof number_, "%i", condition_number(value));
    buffer_ = ReportBuffer(number_, sizeof number_);
  }
}

void ReportText::release() {
  if (memory_block_ != nullptr) memory_.release(memory_block_, memory_size_);
  memory_block_ = nullptr;
  memory_size_ = 0;
  in_report_buffer_ = false;
  number_[0] = '\0';
  buffer_ = ReportBuffer(number_, sizeof number_);
}

}  // namespace jd
