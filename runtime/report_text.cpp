#include "runtime/report_text.h"

#include <cstdio>
#include <new>

#include "runtime/format_message.h"

namespace jd {
namespace {

char* obtain_from_heap(std::size_t size) { return new (std::nothrow) char[size](); }
void release_to_heap(char* memory) { delete[] memory; }

}  // namespace

ReportMemory heap_report_memory() { return {obtain_from_heap, release_to_heap}; }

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
    format_report_line(memory_block_, capacity, value, values);
    buffer_ = ReportBuffer(memory_block_, capacity);
  } else {
    std::snprintf(number_, sizeof number_, "%i", condition_number(value));
    buffer_ = ReportBuffer(number_, sizeof number_);
  }
}

void ReportText::release() {
  if (memory_block_ != nullptr) memory_.release(memory_block_);
  memory_block_ = nullptr;
  in_report_buffer_ = false;
  number_[0] = '\0';
  buffer_ = ReportBuffer(number_, sizeof number_);
}

}  // namespace jd
