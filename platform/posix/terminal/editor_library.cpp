/*
 * Fills two tables of function pointers by name, one from a line-editing library opened at run
 * time, the other from what the process has already loaded. Each table is filled once, on the
 * first request, and the outcome is kept. A table is handed out only when all its names were
 * found, so a caller tests one pointer and not the entries.
 */
#include "platform/posix/terminal/editor_library.h"

#include <dlfcn.h>

namespace jd::platform {
namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  // The type comes from the table's member, so the compiler cannot notice a name paired with the
  // wrong member.
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

bool load(EditorLibrary& functions) {
  // RTLD_NOW makes an unresolved function fail here and not in the middle of an edit. The handle
  // stays open because the table's pointers lead into the library.
  void* library = ::dlopen(JDCONVERT_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  return resolve(library, "el_init_fd", functions.el_init_fd) &&
         resolve(library, "el_set", functions.el_set) &&
         resolve(library, "el_wset", functions.el_wset) &&
         resolve(library, "el_wgets", functions.el_wgets) &&
         resolve(library, "el_source", functions.el_source) &&
         resolve(library, "el_resize", functions.el_resize) &&
         resolve(library, "history_winit", functions.history_winit) &&
         resolve(library, "history_w", functions.history_w);
}

bool look_up(EditorSystemCalls& calls) {
  void* program = RTLD_DEFAULT;
  return resolve(program, "tcgetattr", calls.tcgetattr) &&
         resolve(program, "tcsetattr", calls.tcsetattr) &&
         resolve(program, "tcgetpgrp", calls.tcgetpgrp) &&
         resolve(program, "getpgrp", calls.getpgrp) && resolve(program, "getppid", calls.getppid) &&
         resolve(program, "getpgid", calls.getpgid) && resolve(program, "getsid", calls.getsid) &&
         resolve(program, "pipe2", calls.pipe2) && resolve(program, "fdopen", calls.fdopen) &&
         resolve(program, "fclose", calls.fclose) &&
         resolve(program, "fopencookie", calls.fopencookie) &&
         resolve(program, "mbrtowc", calls.mbrtowc) && resolve(program, "wcrtomb", calls.wcrtomb) &&
         resolve(program, "nl_langinfo_l", calls.nl_langinfo_l);
}

}  // namespace

const EditorSystemCalls* editor_system_calls() {
  static EditorSystemCalls calls;
  static const bool found = look_up(calls);
  return found ? &calls : nullptr;
}

const EditorLibrary* editor_library() {
  static EditorLibrary functions;
  static const bool loaded = load(functions);
  return loaded ? &functions : nullptr;
}

}  // namespace jd::platform
