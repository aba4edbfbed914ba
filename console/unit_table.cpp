#include "console/unit_table.h"

#include <map>
#include <memory>
#include <new>

#include "console/close_unit.h"
#include "runtime/close_all_units.h"

namespace jd {
namespace {

// The two default units, which every statement of the dialogue looks up, are found
// without a search and without the guard of a function-local static.
std::unique_ptr<UnitBlock> g_default_input;
std::unique_ptr<UnitBlock> g_default_output;

std::unique_ptr<UnitBlock>* default_unit_slot(std::int32_t number) {
  switch (number) {
    case kDefaultInputUnit: return &g_default_input;
    case kDefaultOutputUnit: return &g_default_output;
    default: return nullptr;
  }
}

// Every other unit number.
std::map<std::int32_t, std::unique_ptr<UnitBlock>>& other_units() {
  static std::map<std::int32_t, std::unique_ptr<UnitBlock>> units;
  return units;
}

}  // namespace

UnitBlock* find_unit(std::int32_t number) {
  if (std::unique_ptr<UnitBlock>* slot = default_unit_slot(number)) return slot->get();
  auto it = other_units().find(number);
  return it == other_units().end() ? nullptr : it->second.get();
}

UnitBlock* obtain_unit(std::int32_t number) {
  if (UnitBlock* unit = find_unit(number)) return unit;
  try {
    auto unit = std::make_unique<UnitBlock>();
    unit->number = number;
    UnitBlock* raw = unit.get();
    if (std::unique_ptr<UnitBlock>* slot = default_unit_slot(number)) {
      *slot = std::move(unit);
    } else {
      other_units().emplace(number, std::move(unit));
    }
    return raw;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

UnitBlock* next_connected_unit(const UnitBlock* after) {
  UnitBlock* next = nullptr;
  auto consider = [&](UnitBlock* unit) {
    if (unit == nullptr || !unit->connected) return;
    if (after != nullptr && unit->number <= after->number) return;
    if (next == nullptr || unit->number < next->number) next = unit;
  };
  consider(g_default_input.get());
  consider(g_default_output.get());
  auto it = after == nullptr ? other_units().begin() : other_units().upper_bound(after->number);
  for (; it != other_units().end(); ++it) {  // a std::map is ordered by unit number
    if (it->second->connected) {
      consider(it->second.get());
      break;
    }
  }
  return next;
}

void note_unit_connected() { note_units_connected(close_connected_units); }

void forget_all_units() {
  g_default_input.reset();
  g_default_output.reset();
  other_units().clear();
  forget_units_connected();
}

}  // namespace jd
