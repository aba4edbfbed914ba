// The steps of the protocols between the threads (the collected records, the units' closing,
// the terminal's modes) where a wrong order would show only in a narrow window. A test build
// of its own (JDCONVERT_PROTOCOL_PAUSES: the stress run's program, never the shipped one)
// pauses at each step for a random moment, so that the window widens and a wrong order of two
// steps shows within a bounded stress run; the choices follow JDCONVERT_PAUSE_SEED (a number)
// when it is set, and the build pauses nowhere when it is not. In the program the steps cost
// nothing.
#pragma once

namespace jd::platform {

enum class ProtocolStep {
  RecordPlaced,     // a record's bytes are in the buffer, its length not yet published
  RecordsHeld,      // the main thread holds the collected records, before it writes them
  LengthCleared,    // the records are written and their length cleared, not yet released
  RecordsTaken,     // the event's ending has taken the records, before it reads their length
  UnitsClaimed,     // an ending has claimed the units, before it closes them
  UnitConnected,    // a unit's closing work is named, before the units are marked connected
  ModesAboutToSet,  // the reading thread is about to put the editor's modes on the terminal
};

#if defined(JDCONVERT_PROTOCOL_PAUSES)
void pause_at(ProtocolStep step);
#else
inline void pause_at(ProtocolStep) {}
#endif

}  // namespace jd::platform
