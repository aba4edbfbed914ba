// What the end-to-end tests of jdconvert.exe ask of Windows itself, beside the runner of
// support/run_program.h: a console that control events reach, the system's texts, and whether
// the system is wine.
#pragma once

#include <cstdint>
#include <string>

namespace jdtest {

// A console of the test's own, for console control events: the test process leaves the one
// it has (under wine, none that events reach) and makes a new one, which the programs started
// with RunOptions::on_the_console share. The test itself takes no event while the object lives.
class ConsoleForEvents {
 public:
  ConsoleForEvents();
  ~ConsoleForEvents();
  ConsoleForEvents(const ConsoleForEvents&) = delete;
  ConsoleForEvents& operator=(const ConsoleForEvents&) = delete;

  bool ready() const { return ready_; }
  // Sends the event (CTRL_C_EVENT, CTRL_BREAK_EVENT) to every process on the console; false,
  // with the system's code in `error`, when the system refuses.
  bool send(std::uint32_t event, std::uint32_t& error);

 private:
  bool ready_ = false;
  void* saved_[3] = {};  // the standard handles as they were
};

// The system's text for an error code (FormatMessageA, the system's own language), or empty
// when it has none.
std::string system_text(std::uint32_t code);

// What a text-mode stream makes of a text: every LF becomes CR LF.
std::string as_text_stream(const std::string& text);

// True when the program runs under wine rather than Windows itself.
bool under_wine();

}  // namespace jdtest
