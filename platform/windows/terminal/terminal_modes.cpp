#include "platform/terminal/terminal_modes.h"

namespace jd::platform {

// The console edits the lines itself and the program never changes its modes: the modes the
// console was found in are still its modes, and there is no reading thread to hold.
void put_back_terminal_modes_for_ending() {}

}  // namespace jd::platform
