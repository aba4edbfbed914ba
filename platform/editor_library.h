// The line-editing library (libedit), loaded when the first line is edited rather than when
// the program starts: a run that never edits a line does not pay for loading it.
#pragma once

#include <histedit.h>

namespace jd::platform {

// The few functions of the library that the editor calls, with the header's prototypes.
struct EditorLibrary {
  decltype(&::el_init_fd) el_init_fd = nullptr;
  decltype(&::el_set) el_set = nullptr;
  decltype(&::el_wset) el_wset = nullptr;
  decltype(&::el_wgets) el_wgets = nullptr;
  decltype(&::el_source) el_source = nullptr;
  decltype(&::el_resize) el_resize = nullptr;
  decltype(&::history_winit) history_winit = nullptr;
  decltype(&::history_w) history_w = nullptr;
};

// Loads the library on the first call; nullptr, then and on every later call, when it
// cannot be loaded or lacks one of the functions.
const EditorLibrary* editor_library();

}  // namespace jd::platform
