#include "console/unit_table.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "console/close_unit.h"
#include "runtime/close_all_units.h"

namespace jd {
namespace {

// The two default units, which every statement of the dialogue looks up, are found
// without a search and without the guard of a function-local static. Atomic, because the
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

// Every other unit number. The main thread changes the map under the lock; the console
// event's ending only tries it, and leaves these units alone while the main thread has it.
// The map is made before main and never destroyed: the ending that a fault's handler runs
// may be the first to look at it, and must not register an exit function then (the code the
// fault interrupted may hold the exit functions' lock), nor meet a map that exit() destroyed
// under the console event's ending.
using OtherUnits = std::map<std::int32_t, std::unique_ptr<UnitBlock>>;
alignas(OtherUnits) unsigned char g_other_units_storage[sizeof(OtherUnits)];
OtherUnits& g_other_units = *new (g_other_units_storage) OtherUnits;

OtherUnits& other_units() { return g_other_units; }
std::mutex g_other_units_changing;

// The unit with the lowest number above that of `after`, among the units that `included`
// accepts: the default units, and the others when `with_other_units`.
template <typename Included>
UnitBlock* next_unit(const UnitBlock* after, Included included, bool with_other_units = true) {
  UnitBlock* next = nullptr;
  auto consider = [&](UnitBlock* unit) {
    if (unit == nullptr || !included(*unit)) return;
    if (after != nullptr && unit->number <= after->number) return;
    if (next == nullptr || unit->number < next->number) next = unit;
  };
  consider(g_default_input.load());
  consider(g_default_output.load());
  if (!with_other_units) return next;
  auto it = after == nullptr ? other_units().begin() : other_units().upper_bound(after->number);
  for (; it != other_units().end(); ++it) {  // a std::map is ordered by unit number
    if (included(*it->second)) {
      consider(it->second.get());
      break;
    }
  }
  return next;
}

// A unit's first use, once a run for each unit: kept apart so that the lookups of every
// statement before it carry nothing of its work.
[[gnu::noinline]] UnitBlock* create_unit(std::int32_t number) {
  try {
    auto unit = std::make_unique<UnitBlock>();
    unit->number = number;
    UnitBlock* raw = unit.get();
    if (std::atomic<UnitBlock*>* slot = default_unit_slot(number)) {
      slot->store(unit.release());
    } else {
      std::lock_guard<std::mutex> changing(g_other_units_changing);
      other_units().emplace(number, std::move(unit));
    }
    return raw;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

UnitBlock* find_unit(std::int32_t number) {
  if (std::atomic<UnitBlock*>* slot = default_unit_slot(number)) return slot->load();
  auto it = other_units().find(number);
  return it == other_units().end() ? nullptr : it->second.get();
}

UnitBlock* obtain_unit(std::int32_t number) {
  if (UnitBlock* unit = find_unit(number)) return unit;
  return create_unit(number);
}

UnitBlock* next_connected_unit(const UnitBlock* after) {
  return next_unit(after, [](const UnitBlock& unit) { return unit.connected; });
}

UnitBlock* next_published_unit(const UnitBlock* after) {
  // While the main thread is adding a unit, the default units alone.
  std::unique_lock<std::mutex> others(g_other_units_changing, std::try_to_lock);
  return next_unit(
      after, [](const UnitBlock& unit) { return unit.published.load(); }, others.owns_lock());
}

void note_unit_connected(UnitBlock& unit) {
  unit.published.store(true);
  note_units_connected({close_connected_units, close_published_units_beside_main_thread});
}

void forget_all_units() {
  delete g_default_input.exchange(nullptr);
  delete g_default_output.exchange(nullptr);
  {
    std::lock_guard<std::mutex> changing(g_other_units_changing);
    other_units().clear();
  }
  forget_units_connected();
}

}  // namespace jd
