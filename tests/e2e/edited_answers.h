// Answers edited on a terminal, as a person types them: the keys, a session whose editor has
// taken the terminal, and the checks of what a run leaves on the terminal.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "e2e/dialogue_transcript.h"
#include "support/terminal_session.h"

namespace jdtest::edited_answers {

inline constexpr const char* kLeft = "\x1b[D";
inline constexpr const char* kHome = "\x1b[H";
inline constexpr const char* kUp = "\x1b[A";
inline constexpr const char* kDelete = "\x1b[3~";
inline constexpr const char* kBackspace = "\x7f";
inline constexpr const char* kEndOfFileKey = "\x04";

// 15 October 2007, 12:30:00.
inline const std::string kResult =
    std::string(says::kResultLabel) + field(3, "2454389.02083333", 5);
// The answers after the year that lead to kResult, and no to another conversion.
inline const std::string kRestOfTheConversion = "10\r15\r12\r30\r0\rn\r";

inline const std::string kRefused =
    "forrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\r\n";

inline TerminalOptions editing_terminal(std::map<std::string, std::string> environment = {}) {
  TerminalOptions options;
  options.environment = std::move(environment);
  options.environment.emplace("TERM", "xterm");
  return options;
}

inline std::string event_report(const std::string& name) {
  return "forrtl: error (200): program aborting due to " + name + " event\r\r\n";
}

// The first line of a report, its line end included.
inline std::string report_line(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}

inline ::testing::AssertionResult modes_as_found(const TerminalSession& session) {
  std::optional<termios> now = session.modes();
  if (!now) return ::testing::AssertionFailure() << "the terminal's modes cannot be read";
  if (!same_modes(*now, session.modes_at_start()))
    return ::testing::AssertionFailure() << "the terminal was left in other modes";
  return ::testing::AssertionSuccess();
}

// The editor has the terminal: its modes are no longer the line discipline's own. Keys typed
// before that are taken by the terminal's line discipline, as keys typed ahead always are.
inline bool editing(const TerminalSession& session) {
  for (int i = 0; i < 5000; ++i) {
    std::optional<termios> now = session.modes();
    if (now && (now->c_lflag & ICANON) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

enum class Reading { Edited, Plain };

// Types `keys` once `prompt` is on the screen after byte `from` (and the editor reads the
// line); `from` becomes the screen's length then.
inline ::testing::AssertionResult answer(TerminalSession& session, std::string_view prompt,
                                         const std::string& keys, std::size_t& from,
                                         Reading reading = Reading::Edited) {
  if (!session.wait_for(prompt, 10000, from))
    return ::testing::AssertionFailure() << "no " << prompt << " in " << session.screen();
  if (reading == Reading::Edited && !editing(session))
    return ::testing::AssertionFailure() << "the editor did not take the terminal";
  from = session.screen().size();
  session.type(keys);
  return ::testing::AssertionSuccess();
}

inline std::string times(int n, const std::string& keys) {
  std::string all;
  for (int i = 0; i < n; ++i) all += keys;
  return all;
}

// How many times `text` is in `in`.
inline int count_of(const std::string& text, const std::string& in) {
  int count = 0;
  for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++count;
  return count;
}

}  // namespace jdtest::edited_answers
