// The quick road of an input statement against the scanner and the conversions, on
// arbitrary records: the first byte chooses the item kind (and a text item's length), the
// rest is the record as the record reader leaves it. Wherever the quick road takes the
// record, the general road must give no condition, the same item bytes, the same position
// and the same class of value; where it declines, it must have changed nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/perform_input_statement.h"
#include "console/plain_record.h"
#include "console/scan_value.h"
#include "fuzz/sanitizer_options.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "plain record: %s\n", what);
  std::abort();
}

// A unit whose current record is the bytes, with no handle behind it: a road that looked
// for a further record would fail to read one.
void begin(jd::UnitBlock& unit, const std::uint8_t* bytes, std::size_t size) {
  unit.number = jd::kDefaultInputUnit;
  unit.input.record.assign(bytes, bytes + size);
  unit.input.record.resize(size + 64, '\n');
  unit.input.record_end = size;
  if (jd::obtain_value_buffer(unit.input) != jd::kNoCondition) fault("no value buffer");
}

jd::InputItem item_of(jd::ItemKind kind, char* bytes, std::size_t text_length) {
  switch (kind) {
    case jd::ItemKind::Integer: return {kind, bytes, sizeof(std::int32_t)};
    case jd::ItemKind::Single: return {kind, bytes, sizeof(float)};
    case jd::ItemKind::Double: return {kind, bytes, sizeof(double)};
    case jd::ItemKind::Text: return jd::InputItem::of_text(bytes, text_length);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<jd::ItemKind>(data[0] % 4);
  const std::size_t text_length = 1 + (data[0] >> 2) % 8;
  jd::UnitBlock quick_unit, general_unit;
  begin(quick_unit, data + 1, size - 1);
  begin(general_unit, data + 1, size - 1);
  alignas(double) char quick_bytes[8], general_bytes[8], untouched[8];
  std::memset(quick_bytes, 0x5A, sizeof quick_bytes);
  std::memset(general_bytes, 0x5A, sizeof general_bytes);
  std::memset(untouched, 0x5A, sizeof untouched);

  if (!jd::store_plain_record(quick_unit, item_of(kind, quick_bytes, text_length))) {
    if (std::memcmp(quick_bytes, untouched, sizeof untouched) != 0) fault("declined, item changed");
    if (quick_unit.input.position != 0 || quick_unit.input.scan.value != nullptr)
      fault("declined, scan changed");
    return 0;
  }
  const jd::RuntimeCondition general =
      jd::scan_and_store_value(general_unit, item_of(kind, general_bytes, text_length));
  if (general != jd::kNoCondition) fault("taken, but the general road raises a condition");
  if (std::memcmp(quick_bytes, general_bytes, sizeof quick_bytes) != 0) fault("item bytes differ");
  const jd::ValueScan& q = quick_unit.input.scan;
  const jd::ValueScan& g = general_unit.input.scan;
  if (quick_unit.input.position != general_unit.input.position) fault("positions differ");
  if (q.value_class != g.value_class || q.integer_form != g.integer_form ||
      q.value_length != g.value_length)
    fault("value scans differ");
  return 0;
}
