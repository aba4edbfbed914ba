#include "console/output_statement.h"

#include "console/connect_default_output.h"
#include "console/output_placement.h"
#include "console/output_record.h"
#include "console/report_io_failure.h"
#include "console/unit_table.h"

namespace jd {
namespace {

// Raises the statement's condition; the statement places and writes nothing more.
bool failed(OutputContext& context, RuntimeCondition failure, Disposition disposition) {
  if (failure == kNoCondition) return false;
  context.pending = failure;
  report_io_failure(disposition, failure, *context.unit);
  return true;
}

void end_statement(OutputContext& context, RuntimeCondition failure) {
  context.unit->in_use = false;
  failed(context, failure, Disposition::ReleaseStatement);
}

void place(OutputContext& context, const OutputItem& item, bool more_follow) {
  UnitBlock& unit = *context.unit;
  if (failed(context, place_item(unit, item), Disposition::ReleaseStatement)) return;
  if (more_follow) return;
  end_statement(context, end_last_record(unit));
}

}  // namespace

void write_free_form(OutputContext& context, std::int32_t unit_number, const OutputItem& item,
                     bool more_follow) {
  UnitBlock* unit = find_unit(unit_number);
  if (unit != nullptr && unit->in_use) {
    report_failure_without_unit(condition::kRecursiveIo, unit_number);
    return;
  }
  if (unit == nullptr) unit = obtain_unit(unit_number);
  if (!unit) {
    report_failure_without_unit(condition::kNoMemory, unit_number);
    return;
  }
  context.unit = unit;
  context.pending = kNoCondition;
  unit->in_use = true;
  if (!unit->connected && failed(context, connect_default_output(*unit), Disposition::DiscardUnit))
    return;
  if (unit->read_only &&
      failed(context, condition::kWriteToReadOnly, Disposition::ReleaseStatement))
    return;
  // A statement of one text that fits the line has its record ready at once.
  if (!more_follow && item.kind == OutputItem::Kind::Text && begin_text_record(*unit, item.text)) {
    end_statement(context, end_record(*unit));
    return;
  }
  begin_record(*unit);
  place(context, item, more_follow);
}

void write_next_item(OutputContext& context, const OutputItem& item, bool more_follow) {
  // A statement that a failure has ended takes no further item.
  if (!context.unit || context.pending != kNoCondition) return;
  place(context, item, more_follow);
}

}  // namespace jd
