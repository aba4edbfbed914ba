// Input units that read from a file or a pipe holding given bytes, for statements run in
// the test's own process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/input_statement.h"
#include "console/perform_input_statement.h"
#include "console/read_record.h"
#include "console/unit_block.h"
#include "platform/files/file_type.h"
#include "support/test_handles.h"

namespace jd::test {

struct OnStandardInput {};
inline constexpr OnStandardInput kOnStandardInput;

// A connected default input unit on a handle that the test hands over; or on the standard
// input, which that handle stands in for during the unit's life.
class InputUnit {
 public:
  explicit InputUnit(Handle handle, const char* file_name = "CONIN$") : handle_(handle) {
    begin(handle, file_name);
  }
  InputUnit(Handle handle, OnStandardInput) : handle_(handle) {
    standard_input_.emplace(handle);
    begin(standard_input_->handle(), "CONIN$");
  }
  ~InputUnit() {
    standard_input_.reset();
    if (handle_ != platform::kNoHandle) close_handle(handle_);
  }
  InputUnit(const InputUnit&) = delete;
  InputUnit& operator=(const InputUnit&) = delete;

  RuntimeCondition read(std::int32_t& v) { return perform_input_statement(unit, InputItem::of(v)); }
  RuntimeCondition read(float& v) { return perform_input_statement(unit, InputItem::of(v)); }
  RuntimeCondition read(double& v) { return perform_input_statement(unit, InputItem::of(v)); }
  RuntimeCondition read(std::string& text) {
    return perform_input_statement(unit, InputItem::of_text(text.data(), text.size()));
  }

  // The current record, as read_record left it.
  std::string record() const {
    return std::string(unit.input.record.data() + unit.input.record_start,
                       unit.input.record_end - unit.input.record_start);
  }

  UnitBlock unit;

 private:
  void begin(Handle handle, const char* file_name) {
    unit.number = kDefaultInputUnit;
    unit.file_name = file_name;
    unit.handle = handle;
    unit.file_type = platform::file_type(handle);
    unit.connected = begin_input_records(unit) == kNoCondition;
  }

  Handle handle_ = platform::kNoHandle;
  std::optional<AsStandardInput> standard_input_;
};

// A unit on the handle itself, or on the standard input in its place.
inline std::unique_ptr<InputUnit> input_unit(Handle handle, bool on_standard_input) {
  return on_standard_input ? std::make_unique<InputUnit>(handle, kOnStandardInput)
                           : std::make_unique<InputUnit>(handle);
}

}  // namespace jd::test

namespace jd::test {

// One statement on fresh input: its condition and what the item then holds.
template <typename T>
struct Read {
  RuntimeCondition condition;
  T item;
};

// What one statement reads its answers from: a pipe whose writer has gone; on Windows a file,
// since there the end of a pipe other than the standard input is a failed read, not the end of
// the file.
inline Handle answers_holding(const std::string& input) {
#if defined(_WIN32)
  return file_holding(input);
#else
  return pipe_holding(input);
#endif
}

template <typename T>
Read<T> read_one(const std::string& input, T item) {
  InputUnit in(answers_holding(input));
  RuntimeCondition condition = in.read(item);
  return {condition, item};
}

inline Read<std::string> read_text(const std::string& input, std::size_t length) {
  return read_one(input, std::string(length, '#'));
}

}  // namespace jd::test
