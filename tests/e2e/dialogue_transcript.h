// Builds what jdconvert should show for a conversation, and the answers that drive it, so
// that a test reads like the conversation itself.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"
#if !defined(_WIN32)
#include "support/terminal_session.h"
#endif

namespace jdtest {

// The texts as the user reads them, trailing blanks included.
namespace says {
inline constexpr std::string_view kYear = "Anno? [dopo il -4713]";
inline constexpr std::string_view kMonth = "Mese? [numero di 1 a 12]";
inline constexpr std::string_view kDay = "Giorno? [numero]";
inline constexpr std::string_view kHour = "Ora? [0-24]";
inline constexpr std::string_view kMinute = "Minuto? [0-59]";
inline constexpr std::string_view kSecond = "Secondo? [maggiore di 00.000000]";
inline constexpr std::string_view kAnother = "Altra conversione?[s/n]";
inline constexpr std::string_view kClosing = "2007. Corvanel.";
inline constexpr std::string_view kResultLabel = "Giorno giuliano numero:";
inline constexpr std::string_view kFebruary = "Febbraio non ha piu' di 29 giorni.";
inline constexpr std::string_view kApril = "Aprile non ha piu' di 30 giorni.";
inline constexpr std::string_view kJune = "Giugno non ha piu' di 30 giorni.";
inline constexpr std::string_view kSeptember = "Settembre non ha piu' di 30 giorni.";
inline constexpr std::string_view kNovember = "Novembre non ha piu' di 30 giorni.";
}  // namespace says

// The banner, byte for byte: five records of a blank, the line and CR LF.
std::string banner_bytes();

// One answer and what the program showed before waiting for it.
struct Exchange {
  std::string shown;
  std::string typed;  // the answer line, its line end included
};

class Conversation {
 public:
  // Starts with the banner, as every run does.
  Conversation();

  // A prompt and the line typed in answer to it.
  Conversation& ask(std::string_view prompt, std::string_view answer);
  // A record that asks nothing.
  Conversation& says(std::string_view text);
  Conversation& not_a_leap_year();
  Conversation& calendar_gap();

  // The usual six answers of one conversion.
  Conversation& date(std::string_view year, std::string_view month, std::string_view day);
  Conversation& time(std::string_view hour, std::string_view minute, std::string_view second);
  // The result record with the Julian Day's 24-character field.
  Conversation& result(std::string_view field);
  Conversation& another(std::string_view answer);
  Conversation& closing();

  // Ends each typed answer with this line end instead of LF.
  Conversation& line_end(std::string_view end);

  std::string input() const;   // every answer, in order
  std::string output() const;  // every record, in order
  const std::vector<Exchange>& exchanges() const { return exchanges_; }
  const std::string& last_records() const { return pending_; }  // shown after the last answer

 private:
  std::vector<Exchange> exchanges_;
  std::string pending_;  // records shown after the last answer
  std::string line_end_ = "\n";
};

// One conversion, noon of 1 January 2000 (the Julian Day 2451545), and no other.
Conversation one_conversion();

// Two conversions, 4 October 1957 at 19:26:24 and 1 February 2007, the second asked for
// with "si".
Conversation two_conversions();

// That conversion `count` times over, then the final "n": enough of them outgrow a pipe's
// buffer, or the collected records' buffer, so that the program is still writing.
Conversation many_conversions(int count);

// A field of 24 characters: blanks, the number's text, blanks.
std::string field(int blanks_before, std::string_view text, int blanks_after);

// Runs the program with the conversation's answers on standard input, and the variables
// added to its environment.
RunResult converse(const Conversation& c, Input input = Input::Pipe, Output output = Output::Pipe,
                   const std::map<std::string, std::string>& environment = {});

#if !defined(_WIN32)

// Plays the conversation on a terminal: each answer is typed once its prompt is on the
// screen. Gives the screen, echo included, and the expected screen.
struct TerminalRun {
  RunResult result;
  std::string expected_screen;
};
TerminalRun converse_on_terminal(const Conversation& c);
#endif

// The report of the end of the input, the first line of standard error.
inline constexpr std::string_view kEndOfInputReport =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n";

}  // namespace jdtest
