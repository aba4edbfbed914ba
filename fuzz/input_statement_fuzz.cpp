// Input statements of every item kind, in turn, on arbitrary bytes read through the
// platform's handles by the shipped record reader, scanner and conversions. The first byte
// chooses how the bytes arrive, the item kind to begin with and the text item's length;
// the rest are the records. The statement's core gives back the condition that the program
// would report: it must be one an input statement can raise, and a value it stores must be
// one its item can hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/close_unit.h"
#include "console/connect_default_input.h"
#include "console/input_statement.h"
#include "console/perform_input_statement.h"
#include "console/unit_table.h"
#include "fuzz/input_source.h"
#include "fuzz/sanitizer_options.h"
#include "runtime/runtime_condition.h"

namespace {

using jd::RuntimeCondition;

[[noreturn]] void fault(const char* what, RuntimeCondition condition) {
  std::fprintf(stderr, "input statement: %s (condition %d)\n", what,
               jd::condition_number(condition));
  std::abort();
}

bool raisable_by_a_statement(RuntimeCondition c) {
  namespace k = jd::condition;
  return c == k::kEndOfFile || c == k::kSyntaxError || c == k::kConversionError ||
         c == k::kInputRecordTooLong || c == k::kReadError;
}

void check_unit(const jd::UnitBlock& unit, RuntimeCondition condition) {
  const jd::InputFields& in = unit.input;
  const std::size_t size = in.record.size();
  if (in.record_start > in.record_end || in.record_end > size || in.position > size ||
      in.read_ahead_start + in.read_ahead_count > size)
    fault("record positions outside the record buffer", condition);
}

// One statement of the kind; false once it raised a condition, which ends the input.
bool one_statement(jd::UnitBlock& unit, jd::ItemKind kind, std::size_t text_length) {
  std::int32_t integer = 7;
  float single = 7;
  double real = 7;
  char text[4] = {'#', '#', '#', '#'};
  jd::InputItem item = jd::InputItem::of_text(text, text_length);
  if (kind == jd::ItemKind::Integer) item = jd::InputItem::of(integer);
  if (kind == jd::ItemKind::Single) item = jd::InputItem::of(single);
  if (kind == jd::ItemKind::Double) item = jd::InputItem::of(real);
  const RuntimeCondition condition = jd::perform_input_statement(unit, item);
  check_unit(unit, condition);
  if (condition != jd::kNoCondition) {
    if (!raisable_by_a_statement(condition))
      fault("a condition no input statement raises", condition);
    return false;
  }
  if (!std::isfinite(single) || !std::isfinite(real))
    fault("a real item that holds no number", condition);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jdfuzz::leave_only_path_in_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const auto way = static_cast<jdfuzz::InputWay>(control % jdfuzz::kInputWays);
  const int first_kind = (control >> 2) % 4;
  const std::size_t text_length = 1 + (control >> 4) % 4;
  jdfuzz::InputSource source(way, data + 1, size - 1);
  jd::forget_all_units();
  jd::UnitBlock* unit = jd::obtain_unit(jd::kDefaultInputUnit);
  if (RuntimeCondition failed = jd::connect_default_input(*unit); failed != jd::kNoCondition)
    fault("the input could not be connected", failed);
  // Every statement reads at least one record, so the input runs out.
  for (int i = 0;
       one_statement(*unit, static_cast<jd::ItemKind>((first_kind + i) % 4), text_length); ++i) {
  }
  (void)jd::close_unit(*unit);  // on a pipe the read-ahead cannot go back: condition 28
  jd::forget_all_units();
  return 0;
}
