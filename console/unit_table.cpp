#include "console/unit_table.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>

#include "console/close_unit.h"
#include "runtime/close_all_units.h"

namespace jd {
namespace {

std::map<std::int32_t, std::unique_ptr<UnitBlock>>& table() {
  static std::map<std::int32_t, std::unique_ptr<UnitBlock>> units;
  return units;
}

}  // namespace

UnitBlock* find_unit(std::int32_t number) {
  auto it = table().find(number);
  return it == table().end() ? nullptr : it->second.get();
}

UnitBlock* obtain_unit(std::int32_t number) {
  if (UnitBlock* unit = find_unit(number)) return unit;
  try {
    auto unit = std::make_unique<UnitBlock>();
    unit->number = number;
    UnitBlock* raw = unit.get();
    table().emplace(number, std::move(unit));
    return raw;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::vector<UnitBlock*> connected_units() {
  std::vector<UnitBlock*> units;
  for (auto& [number, unit] : table())  // a std::map is ordered by unit number
    if (unit->connected) units.push_back(unit.get());
  return units;
}

void note_unit_connected() { note_units_connected(close_connected_units); }

void forget_all_units() {
  table().clear();
  forget_units_connected();
}

}  // namespace jd
