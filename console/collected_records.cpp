/*
 * Decides by atomic compare-and-exchange on one shared field, records_holder, which thread may
 * write a unit's collected records.
 */
#include "console/collected_records.h"

#include "platform/process/bounded_wait.h"

namespace jd {

MainHold hold_records_on_main_thread(OutputFields& out) {
  RecordsHolder holder = RecordsHolder::Nobody;
  // On failure the exchange stores the actual holder in `holder`, which the return below reads.
  if (out.records_holder.compare_exchange_strong(holder, RecordsHolder::MainThread))
    return MainHold::Held;
  return holder == RecordsHolder::MainThread ? MainHold::BeingWritten : MainHold::TakenByEnding;
}

void release_records_on_main_thread(OutputFields& out) {
  out.records_holder.store(RecordsHolder::Nobody);
}

bool take_records_for_ending(OutputFields& out, std::chrono::steady_clock::time_point deadline) {
  auto taken = [&out] {
    RecordsHolder holder = RecordsHolder::Nobody;
    // The second test makes a repeated call succeed once the ending has the records.
    return out.records_holder.compare_exchange_strong(holder, RecordsHolder::Ending) ||
           holder == RecordsHolder::Ending;
  };
  return platform::wait_until(taken, deadline, std::chrono::milliseconds(1));
}

}  // namespace jd
