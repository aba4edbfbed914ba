// The terminal's modes as the program found them (editor_modes.h notes them), for the
// editor, which takes its signal keys from them.
#pragma once

#include <termios.h>

namespace jd::platform {

// The modes noted by note_found_terminal_modes.
const termios& found_terminal_modes();

}  // namespace jd::platform
