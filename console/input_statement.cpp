#include "console/input_statement.h"

#include "console/connect_default_input.h"
#include "console/perform_input_statement.h"
#include "console/plain_record.h"
#include "console/read_record.h"
#include "console/report_io_failure.h"
#include "console/scan_value.h"
#include "console/store_value.h"
#include "console/unit_table.h"

namespace jd {
namespace {

// An integer or text item after a parenthesis, or a value that is not numeric, goes to plain
// store_value instead.
bool takes_complex_rest(const ValueScan& scan, ItemKind kind) {
  return scan.opened_complex && scan.value_class == ValueClass::Numeric &&
         (kind == ItemKind::Single || kind == ItemKind::Double);
}

// A single or double item after an opening parenthesis takes its number only when the
// rest of the complex constant follows. The number is converted first: reading on for the
// rest may replace the record that holds it.
RuntimeCondition store_complex_part(UnitBlock& unit, const InputItem& item) {
  float single = 0;
  double real = 0;
  // The conversion writes to a local, so (1.5 without its rest leaves the caller's variable
  // unchanged.
  const InputItem converted =
      item.kind == ItemKind::Single ? InputItem::of(single) : InputItem::of(real);
  if (RuntimeCondition failure = store_value(unit.input.scan, converted); failure != kNoCondition)
    return failure;
  if (RuntimeCondition failure = scan_complex_rest(unit); failure != kNoCondition) return failure;
  if (item.kind == ItemKind::Single) {
    *static_cast<float*>(item.address) = single;
  } else {
    *static_cast<double*>(item.address) = real;
  }
  return kNoCondition;
}

}  // namespace

RuntimeCondition scan_and_store_value(UnitBlock& unit, const InputItem& item) {
  ValueScan& scan = unit.input.scan;
  scan_value(unit, item.kind);
  if (scan.pending != kNoCondition) return scan.pending;
  if (takes_complex_rest(scan, item.kind)) return store_complex_part(unit, item);
  return store_value(scan, item);
}

RuntimeCondition perform_input_statement(UnitBlock& unit, const InputItem& item) {
  ValueScan& scan = unit.input.scan;
  scan = ValueScan{};
  if (RuntimeCondition failure = read_record(unit); failure != kNoCondition) return failure;
  if (unit.input.value_buffer == nullptr) {  // the unit's first statement
    if (RuntimeCondition failure = obtain_value_buffer(unit.input); failure != kNoCondition)
      return failure;
  }
  if (store_plain_record(unit, item)) return kNoCondition;
  RuntimeCondition result = scan_and_store_value(unit, item);
  scan.pending = result;
  return result;
}

void read_free_form(InputContext& context, std::int32_t unit_number, const InputItem& item) {
  UnitBlock* unit = obtain_unit(unit_number);
  if (unit == nullptr) {
    report_failure_without_unit(condition::kNoMemory, unit_number);
    return;
  }
  if (unit->in_use) {
    report_failure_without_unit(condition::kRecursiveIo, unit_number);
    return;
  }
  unit->in_use = true;
  context.unit = unit;
  if (!unit->connected) {
    if (RuntimeCondition failure = connect_default_input(*unit); failure != kNoCondition) {
      report_io_failure(Disposition::DiscardUnit, failure, *unit);
      return;
    }
  }
  if (RuntimeCondition failure = perform_input_statement(*unit, item); failure != kNoCondition) {
    report_io_failure(Disposition::ReleaseStatement, failure, *unit);
    return;
  }
  unit->in_use = false;
}

}  // namespace jd
