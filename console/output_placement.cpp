#include "console/output_placement.h"

#include <cstddef>
#include <cstring>

#include "console/double_field.h"
#include "console/output_record.h"

namespace jd {
namespace {

std::size_t free_positions(const OutputFields& out) {
  return static_cast<std::size_t>(out.free_positions);
}

bool record_holds_characters(const OutputFields& out) { return out.position > out.record_start; }

void put(OutputFields& out, const char* bytes, std::size_t n) {
  if (n > 0) std::memcpy(out.buffer.data() + out.position, bytes, n);
  out.position += n;
  out.free_positions -= static_cast<int>(n);
}

void put_blank(OutputFields& out) { put(out, " ", 1); }

void put_leading_blank(OutputFields& out) {
  put_blank(out);
  out.leading_blank_pending = false;
}

RuntimeCondition next_record(UnitBlock& unit) {
  RuntimeCondition result = end_record(unit);
  begin_record(unit);
  return result;
}

}  // namespace

void begin_record(UnitBlock& unit) {
  OutputFields& out = unit.output;
  // In buffered mode collected records may lie in front, so the record begins at record_start, not
  // at 0.
  out.position = out.record_start;
  out.leading_blank_pending = true;
  out.previous_item = PreviousItem::None;
  out.free_positions = out.line_length;
}

RuntimeCondition place_text(UnitBlock& unit, std::string_view text) {
  OutputFields& out = unit.output;
  // Measured before any blank is added: in an empty 80-position line a text of 80 counts as
  // fitting, yet after the leading blank 79 characters go out and the last one starts the next
  // record behind its own blank.
  const std::size_t free_before = free_positions(out);
  if (out.leading_blank_pending && text.size() <= free_positions(out)) put_leading_blank(out);
  if (out.previous_item == PreviousItem::Number && free_positions(out) > 0) put_blank(out);
  if (text.size() > free_before && record_holds_characters(out)) {
    if (RuntimeCondition failure = next_record(unit)) return failure;
  }
  for (;;) {
    if (out.leading_blank_pending) put_leading_blank(out);
    if (text.size() <= free_positions(out)) break;
    const std::size_t piece = free_positions(out);
    put(out, text.data(), piece);
    text.remove_prefix(piece);
    if (RuntimeCondition failure = next_record(unit)) return failure;
  }
  put(out, text.data(), text.size());
  out.previous_item = PreviousItem::Text;
  return kNoCondition;
}

bool begin_text_record(UnitBlock& unit, std::string_view text) {
  begin_record(unit);
  OutputFields& out = unit.output;
  if (text.size() >= free_positions(out)) return false;
  put_leading_blank(out);
  put(out, text.data(), text.size());
  out.previous_item = PreviousItem::Text;
  return true;
}

RuntimeCondition place_double(UnitBlock& unit, double value) {
  OutputFields& out = unit.output;
  if (free_positions(out) < static_cast<std::size_t>(kDoubleFieldWidth)) {
    if (RuntimeCondition failure = next_record(unit)) return failure;
  }
  const DoubleField field = format_double_field(value);
  put(out, field.data(), field.size());
  // The field begins with a blank of its own, so none is owed.
  out.leading_blank_pending = false;
  out.previous_item = PreviousItem::Number;
  return kNoCondition;
}

RuntimeCondition place_item(UnitBlock& unit, const OutputItem& item) {
  return item.kind == OutputItem::Kind::Text ? place_text(unit, item.text)
                                             : place_double(unit, item.value);
}

RuntimeCondition end_last_record(UnitBlock& unit) {
  OutputFields& out = unit.output;
  if (!record_holds_characters(out) && out.leading_blank_pending) put_leading_blank(out);
  return end_record(unit);
}

}  // namespace jd
