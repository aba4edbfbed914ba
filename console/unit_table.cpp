#include "console/unit_table.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <new>

#include "console/close_unit.h"
#include "runtime/close_all_units.h"

namespace jd {
namespace {

// The run's units are the two default ones, which every statement of the dialogue looks up:
// found without a search and without the guard of a function-local static. Atomic, because the
// console event's ending looks for them beside the main thread, which creates them.
std::atomic<UnitBlock*> g_default_input{nullptr};
std::atomic<UnitBlock*> g_default_output{nullptr};

std::atomic<UnitBlock*>* default_unit_slot(std::int32_t number) {
  switch (number) {
    case kDefaultInputUnit: return &g_default_input;
    case kDefaultOutputUnit: return &g_default_output;
    default: return nullptr;
  }
}

// The unit with the lowest number above that of `after`, among the units that `included`
// accepts.
template <typename Included>
UnitBlock* next_unit(const UnitBlock* after, Included included) {
  UnitBlock* next = nullptr;
  for (UnitBlock* unit : {g_default_input.load(), g_default_output.load()}) {
    if (unit == nullptr || !included(*unit)) continue;
    if (after != nullptr && unit->number <= after->number) continue;
    if (next == nullptr || unit->number < next->number) next = unit;
  }
  return next;
}

// A unit's first use, once a run for each unit: kept apart so that the lookups of every
// statement before it carry nothing of its work.
[[gnu::noinline]] UnitBlock* create_unit(std::atomic<UnitBlock*>& slot, std::int32_t number) {
  try {
    auto unit = std::make_unique<UnitBlock>();
    unit->number = number;
    slot.store(unit.get());
    return unit.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

UnitBlock* find_unit(std::int32_t number) {
  std::atomic<UnitBlock*>* slot = default_unit_slot(number);
  return slot == nullptr ? nullptr : slot->load();
}

UnitBlock* obtain_unit(std::int32_t number) {
  std::atomic<UnitBlock*>* slot = default_unit_slot(number);
  if (slot == nullptr) return nullptr;
  if (UnitBlock* unit = slot->load()) return unit;
  return create_unit(*slot, number);
}

UnitBlock* next_connected_unit(const UnitBlock* after) {
  return next_unit(after, [](const UnitBlock& unit) { return unit.connected; });
}

UnitBlock* next_published_unit(const UnitBlock* after) {
  return next_unit(after, [](const UnitBlock& unit) { return unit.published.load(); });
}

void note_unit_connected(UnitBlock& unit) {
  unit.published.store(true);
  note_units_connected({close_connected_units, close_published_units_beside_main_thread});
}

void forget_all_units() {
  delete g_default_input.exchange(nullptr);
  delete g_default_output.exchange(nullptr);
  forget_units_connected();
}

}  // namespace jd
