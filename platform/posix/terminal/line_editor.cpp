#include "platform/posix/terminal/line_editor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/signals/terminating_signals.h"
#include "platform/posix/terminal/editor_library.h"
#include "platform/posix/terminal/editor_modes.h"
#include "platform/posix/terminal/editor_suspension.h"
#include "platform/posix/terminal/found_terminal_modes.h"
#include "platform/posix/terminal/typed_characters.h"

namespace jd::platform {
namespace {

// The lines of this run that Up and Down recall; nothing is kept after the run.
constexpr int kRecalledLines = 500;

struct Editor {
  enum class State { NotStarted, Started, Unavailable };
  State state = State::NotStarted;
  const EditorLibrary* library = nullptr;
  const EditorSystemCalls* calls = nullptr;
  EditLine* line_editor = nullptr;
  HistoryW* history = nullptr;
  Handle terminal = kNoHandle;
  locale_t locale = nullptr;  // the character set the typed bytes are decoded in
  CharacterDecoder decoder;
  bool away = false;   // continued in the background: the terminal is not touched
  int read_error = 0;  // of the read that ended the line being read
  std::string line;    // the edited line and its LF, given out from `given` on
  std::size_t given = 0;
};
Editor g_editor;

// The editor works in its character set on the reading thread only.
class InEditorLocale {
 public:
  explicit InEditorLocale(locale_t locale)
      : previous_(locale != nullptr ? ::uselocale(locale) : nullptr) {}
  ~InEditorLocale() {
    if (previous_ != nullptr) ::uselocale(previous_);
  }
  InEditorLocale(const InEditorLocale&) = delete;
  InEditorLocale& operator=(const InEditorLocale&) = delete;

 private:
  locale_t previous_;
};

// How often a process that a shell continued in the background looks whether it has been
// brought back: a shell's fg continues a stopped job, but may bring a running one to the
// foreground without a signal.
constexpr int kForegroundLookMilliseconds = 100;

// The library's editing modes keep what the user set up: ISIG as found and the stop key as
// found (the library would force its own), so that a key switched off sends no console
// event while editing either; and no translation between CR and LF on input, so that a
// literal LF (control-V control-J) is the LF it is while Enter (CR) still ends the line.
// Given once, after ~/.editrc: the library then puts them on at every line and after a
// quoted character. Given again inside a line, they are put on at once.
void keep_what_the_user_set_up(Editor& e) {
  const bool signal_keys = (found_terminal_modes().c_lflag & ISIG) != 0;
  e.library->el_set(e.line_editor, EL_SETTY, "-d", signal_keys ? "+isig" : "-isig", "-inlcr",
                    "-icrnl", "susp", nullptr);
}

void redraw_line(Editor& e) {
  e.library->el_resize(e.line_editor);
  e.library->el_set(e.line_editor, EL_REFRESH);
}

// After a stop, and while the process is in the background: once it is the terminal's
// foreground again, the editing modes go back on and the line is drawn again.
void come_back(Editor& e) {
  hold_reading_thread_if_ending();
  e.away = in_terminal_background(e.terminal);
  if (e.away) return;
  keep_what_the_user_set_up(e);
  redraw_line(e);
}

// One byte from the terminal: 1, 0 at the end of the input, -1 after a failure. Waits on
// the continuation pipe as well; in the background the terminal is not even read, since a
// read from there would stop the process again.
int next_byte(Editor& e, char& byte) {
  for (;;) {
    pollfd watch[2] = {{e.away ? kNoHandle : e.terminal, POLLIN, 0},
                       {continuation_handle(), POLLIN, 0}};
    if (::poll(watch, 2, e.away ? kForegroundLookMilliseconds : -1) < 0) {
      if (errno == EINTR) continue;
      e.read_error = errno;
      return -1;
    }
    const bool continued = watch[1].revents != 0 && take_continuation();
    if (e.away || continued) {
      come_back(e);
      continue;
    }
    if (watch[0].revents == 0) continue;
    ssize_t n = ::read(e.terminal, &byte, 1);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR || errno == EAGAIN) continue;
    e.read_error = errno;
    return -1;
  }
}

// The editor's way of reading a character (EL_GETCFN): 1 with the character, 0 at the end
// of the input, -1 after a failure.
int read_character(EditLine*, wchar_t* character) {
  Editor& e = g_editor;
  for (;;) {
    char byte = 0;
    if (e.decoder.has_given_back()) {
      byte = e.decoder.take_given_back();
    } else if (int got = next_byte(e, byte); got <= 0) {
      return got;
    }
    if (e.decoder.add(byte, *character)) return 1;
  }
}

char* no_prompt(EditLine*) {
  static char empty[] = "";
  return empty;
}

// The library's complaints (an unknown TERM, a wrong line in ~/.editrc) go nowhere: nothing
// but the dialogue and the echo reaches the screen.
FILE* nowhere(const EditorSystemCalls& calls) {
  return calls.fopencookie(nullptr, "w", cookie_io_functions_t{});
}

// A stream of its own on a duplicate of `handle`, for the editor's output or input.
struct Stream {
  FILE* file = nullptr;
  Handle handle = kNoHandle;
};
Stream stream_on(const EditorSystemCalls& calls, Handle handle, const char* mode) {
  Stream stream;
  stream.handle = ::fcntl(handle, F_DUPFD_CLOEXEC, 3);
  if (stream.handle < 0) return {};
  stream.file = calls.fdopen(stream.handle, mode);
  if (stream.file == nullptr) ::close(stream.handle);
  return stream;
}

// The editor echoes on the terminal it reads, as the terminal's own echo does; on the
// standard output when that terminal was opened for reading only.
Handle echo_handle(Handle terminal) {
  int flags = ::fcntl(terminal, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return terminal;
  return standard_handle(StandardStream::Output);
}

// Keys that the terminal's entry in the terminal database may leave out: Delete, and Home
// and End as the console and many terminals send them; control-W erases the word before
// the cursor, whatever the terminal's word-erase key. ~/.editrc, read after them, may bind
// them otherwise.
void bind_keys(const EditorLibrary& lib, EditLine* editor) {
  lib.el_set(editor, EL_EDITOR, "emacs");
  lib.el_set(editor, EL_BIND, "\033[3~", "ed-delete-next-char", nullptr);
  lib.el_set(editor, EL_BIND, "\033[1~", "ed-move-to-beg", nullptr);
  lib.el_set(editor, EL_BIND, "\033[4~", "ed-move-to-end", nullptr);
  lib.el_set(editor, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
}

// The process waits until it is the foreground of `terminal`: the terminal's modes are
// noted, set and read only from there.
void wait_to_be_foreground(Handle terminal) {
  while (in_terminal_background(terminal)) {
    pollfd watch{continuation_handle(), POLLIN, 0};
    if (::poll(&watch, 1, kForegroundLookMilliseconds) > 0) take_continuation();
  }
}

bool start(Editor& e, Handle terminal) {
  e.library = editor_library();
  e.calls = editor_system_calls();
  if (e.library == nullptr || e.calls == nullptr) return false;
  wait_to_be_foreground(terminal);
  if (!note_found_terminal_modes(terminal)) return false;
  const EditorLibrary& lib = *e.library;
  Stream input = stream_on(*e.calls, terminal, "r");
  Stream echo = stream_on(*e.calls, echo_handle(terminal), "w");
  FILE* complaints = nowhere(*e.calls);
  if (input.file == nullptr || echo.file == nullptr || complaints == nullptr) {
    for (FILE* file : {input.file, echo.file, complaints})
      if (file != nullptr) e.calls->fclose(file);
    return false;
  }
  e.terminal = terminal;
  e.locale = typed_characters_locale();
  InEditorLocale in_locale(e.locale);
  // Starting, the library sets the terminal's modes for the time between lines, and
  // ~/.editrc may set them; between lines the terminal stays as it was found.
  enter_editor();
  handle_stop_and_continue();
  handle_terminating_signals();
  e.line_editor = lib.el_init_fd("jdconvert", input.file, echo.file, complaints, terminal,
                                 echo.handle, kNoHandle);
  e.history = lib.history_winit();
  if (e.line_editor != nullptr && e.history != nullptr) {
    HistEventW event;
    lib.history_w(e.history, &event, H_SETSIZE, kRecalledLines);
    lib.el_wset(e.line_editor, EL_HIST, lib.history_w, e.history);
    lib.el_set(e.line_editor, EL_PROMPT, no_prompt);
    lib.el_set(e.line_editor, EL_GETCFN, read_character);
    bind_keys(lib, e.line_editor);
    lib.el_source(e.line_editor, nullptr);  // ~/.editrc, as every program of the editor reads it
    keep_what_the_user_set_up(e);
  }
  put_back_terminal_modes();
  leave_editor();
  return e.line_editor != nullptr && e.history != nullptr;
}

// Waits for the next line; false at the end of the input or after a failure (`result`).
bool read_line(Editor& e, IoResult& result) {
  const EditorLibrary& lib = *e.library;
  wait_to_be_foreground(e.terminal);
  take_continuation();  // a stop between lines: nothing to draw again
  InEditorLocale in_locale(e.locale);
  enter_editor();
  lib.el_resize(e.line_editor);
  e.away = false;
  e.read_error = 0;
  int count = 0;
  const wchar_t* typed = lib.el_wgets(e.line_editor, &count);
  const int error = e.read_error != 0 ? e.read_error : errno;
  put_back_terminal_modes();
  leave_editor();
  if (typed == nullptr || count <= 0) {
    result = count < 0 ? IoResult{false, 0, error} : IoResult{true, 0, 0};
    return false;
  }
  std::size_t length = static_cast<std::size_t>(count);
  if (typed[length - 1] == L'\n') --length;
  if (length > 0) {
    HistEventW event;
    std::vector<wchar_t> entry(typed, typed + length);  // without the LF, ended by a NUL
    entry.push_back(L'\0');
    lib.history_w(e.history, &event, H_ENTER, entry.data());
  }
  e.line = encode_characters(typed, length);
  e.line.push_back('\n');
  e.given = 0;
  return true;
}

}  // namespace

std::optional<IoResult> read_edited_bytes(Handle handle, void* buffer, std::size_t size) {
  Editor& e = g_editor;
  if (e.state == Editor::State::NotStarted)
    e.state = start(e, handle) ? Editor::State::Started : Editor::State::Unavailable;
  if (e.state != Editor::State::Started || handle != e.terminal) return std::nullopt;
  if (e.given == e.line.size()) {
    IoResult ended;
    if (!read_line(e, ended)) return ended;
  }
  std::size_t count = std::min(size, e.line.size() - e.given);
  std::memcpy(buffer, e.line.data() + e.given, count);
  e.given += count;
  return IoResult{true, count, 0};
}

}  // namespace jd::platform
