// Preloaded into the program by a test: widens the window in which the reading thread's write
// of the editing modes could come after an ending has put the found modes back, so that a
// test meets it every time instead of once in some hundred runs.
// - The first time the main thread (the reading thread) asks for modes without ICANON (the
//   editor's), the probe creates the file LATE_MODE_WRITE_MARK names, then waits 1.2 s
//   before the write (longer than an ending waits for the hold): the test ends the run
//   meanwhile.
// - Every write of modes on another thread (an ending's) is followed by a wait of 1.5 s, so
//   that the process is still there when the reading thread's write would come.
// A reading thread that the ending holds never makes its write.
#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool g_marked = false;

void wait_ms(long milliseconds) {
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // An interrupted wait is not taken up again: a handler that returns ends it early.
  nanosleep(&left, &left);
}

void mark() {
  const char* name = std::getenv("LATE_MODE_WRITE_MARK");
  if (name == nullptr) return;
  const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
}

}  // namespace

extern "C" int tcsetattr(int fd, int when, const termios* modes) {
  using Write = int (*)(int, int, const termios*);
  static const Write write_modes = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "tcsetattr"));
  const bool reading_thread = gettid() == getpid();
  if (reading_thread && !g_marked && (modes->c_lflag & ICANON) == 0) {
    g_marked = true;
    mark();
    wait_ms(1200);
  }
  const int result = write_modes(fd, when, modes);
  if (!reading_thread) wait_ms(1500);
  return result;
}
