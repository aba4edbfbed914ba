// Who writes a unit's collected records. Two threads may: the main thread, which collects
// them and writes them when the buffer fills or its own ending closes the unit, and the
// thread of a console event, whose ending closes the units beside a main thread that is
// neither stopped nor waited for. The protocol, without a lock either thread could wait on
// for ever:
//   - The main thread publishes a record by storing the new `collected_length` after the
//     record's bytes are in the buffer. Bytes below `collected_length` change only while
//     their holder holds them.
//   - `records_holder` is Nobody, MainThread while the main thread writes the collected
//     records (and moves the record being built to the start of the buffer), or Ending for
//     good once the event's ending has taken them. Only the main thread moves it from Nobody
//     to MainThread, and back; only the ending moves it from Nobody to Ending.
//   - The main thread that finds the records taken by the ending writes nothing more: the
//     ending owns them, and the process. One that finds them held by itself (a fault came in
//     the middle of writing them) writes them no second time.
//   - The ending that finds the records held by the main thread waits for them a bounded
//     time; past it, they are the main thread's, written or not when the process ends.
// So a record reaches its file at most once, and the bytes the file receives are a prefix of
// what the run would have written undisturbed. Either thread writes the records in whole
// records where the file may take a write in part (platform::write_lines), so that what is
// lost when the other thread ends the process is lost at a record boundary.
#pragma once

#include <chrono>

#include "console/unit_block.h"

namespace jd {

enum class MainHold {
  Held,           // the main thread holds the records: write them, then release them
  BeingWritten,   // the main thread already holds them, in a write a fault interrupted
  TakenByEnding,  // the event's ending has them: the main thread writes nothing more
};

MainHold hold_records_on_main_thread(OutputFields& out);
void release_records_on_main_thread(OutputFields& out);

// For the event's ending: takes the collected records for good, waiting until `deadline` at
// most while the main thread holds them. False when they stayed the main thread's.
bool take_records_for_ending(OutputFields& out, std::chrono::steady_clock::time_point deadline);

}  // namespace jd
