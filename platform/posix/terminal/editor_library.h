// The functions the line editor calls, found when the first line is edited rather than when
// the program starts: a run that never edits a line pays neither for loading the line-editing
// library (libedit) nor for binding the C library's functions that only the editor calls (the
// program binds every function it imports when it starts).
#pragma once

#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include <cwchar>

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

// The C library's functions that only the editor calls.
struct EditorSystemCalls {
  decltype(&::tcgetattr) tcgetattr = nullptr;
  decltype(&::tcsetattr) tcsetattr = nullptr;
  decltype(&::tcgetpgrp) tcgetpgrp = nullptr;
  decltype(&::getpgrp) getpgrp = nullptr;
  decltype(&::getppid) getppid = nullptr;
  decltype(&::getpgid) getpgid = nullptr;
  decltype(&::getsid) getsid = nullptr;
  decltype(&::pipe2) pipe2 = nullptr;
  decltype(&::fdopen) fdopen = nullptr;
  decltype(&::fclose) fclose = nullptr;
  decltype(&::fopencookie) fopencookie = nullptr;
  decltype(&::mbrtowc) mbrtowc = nullptr;
  decltype(&::wcrtomb) wcrtomb = nullptr;
  decltype(&::nl_langinfo_l) nl_langinfo_l = nullptr;
};

// Looks them up in the running program on the first call; nullptr, then and on every later
// call, when one cannot be found. Once it has answered, it is safe in a signal handler.
const EditorSystemCalls* editor_system_calls();

}  // namespace jd::platform
