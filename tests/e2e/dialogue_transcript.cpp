#include "dialogue_transcript.h"

#include <stdexcept>

namespace jdtest {

std::string banner_bytes() {
  // The trailing blanks are uneven (the first two lines have 43 characters, the others 44) and
  // count in the comparison, so they must not be trimmed or evened out.
  return record("Questo programma chiede la data e l'ora    ") +
         record("civile e restituisce l'equivalente sotto   ") +
         record("forma di giorno giuliano, utile per         ") +
         record("descrivere i fenomeni astronomici nel tempo.") + record(std::string(44, '*'));
}

Conversation::Conversation() : pending_(banner_bytes()) {}

Conversation& Conversation::ask(std::string_view prompt, std::string_view answer) {
  says(prompt);
  // The prompt has to be in pending_ by now, and pending_ is cleared afterwards, or its records
  // would appear again in the next exchange.
  exchanges_.push_back({pending_, std::string(answer) + line_end_});
  pending_.clear();
  return *this;
}

Conversation& Conversation::says(std::string_view text) {
  pending_ += record(std::string(text));
  return *this;
}

Conversation& Conversation::not_a_leap_year() {
  return says("La data immessa non esiste perche' l'anno").says("immesso non e' bisestile.");
}

Conversation& Conversation::calendar_gap() {
  return says("La data immessa e' stata eliminata con il")
      .says("cambio di calendario, viene portata al")
      .says("15 ottobre 1582, a mezzanotte.");
}

Conversation& Conversation::date(std::string_view year, std::string_view month,
                                 std::string_view day) {
  return ask(says::kYear, year).ask(says::kMonth, month).ask(says::kDay, day);
}

Conversation& Conversation::time(std::string_view hour, std::string_view minute,
                                 std::string_view second) {
  return ask(says::kHour, hour).ask(says::kMinute, minute).ask(says::kSecond, second);
}

Conversation& Conversation::result(std::string_view number_field) {
  // Catches a miscounted field where the script is built: 3 blanks + 16 characters + 5 blanks
  // passes.
  if (number_field.size() != 24) throw std::invalid_argument("a result field has 24 characters");
  return says(std::string(says::kResultLabel) + std::string(number_field));
}

Conversation& Conversation::another(std::string_view answer) { return ask(says::kAnother, answer); }

Conversation& Conversation::closing() { return says(says::kClosing); }

Conversation& Conversation::line_end(std::string_view end) {
  // Only answers added after this call get the new line end, because ask() stores each line
  // complete.
  line_end_ = end;
  return *this;
}

std::string Conversation::input() const {
  std::string all;
  for (const Exchange& e : exchanges_) all += e.typed;
  return all;
}

std::string Conversation::output() const {
  std::string all;
  for (const Exchange& e : exchanges_) all += e.shown;
  return all + pending_;
}

std::string field(int blanks_before, std::string_view text, int blanks_after) {
  // The total width is not checked here but in result().
  return std::string(blanks_before, ' ') + std::string(text) + std::string(blanks_after, ' ');
}

Conversation one_conversion() {
  Conversation c;
  c.date("2000", "1", "1").time("12", "0", "0");
  c.result(field(3, "2451545.00000000", 5)).another("n").closing();
  return c;
}

Conversation two_conversions() {
  Conversation c;
  c.date("1957", "10", "4").time("19", "26", "24").result(field(3, "2436116.31000000", 5));
  c.another("si").date("2007", "2", "1").time("0", "0", "0");
  c.result(field(3, "2454132.50000000", 5)).another("n").closing();
  return c;
}

Conversation many_conversions(int count) {
  Conversation c;
  for (int i = 0; i < count; ++i) {
    c.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
    // With a count of 3 the answers are s, s, n. The count must be at least 1, or no answer is
    // ever typed.
    c.another(i + 1 < count ? "s" : "n");
  }
  return c.closing();
}

RunResult converse(const Conversation& c, Input input, Output output,
                   const std::map<std::string, std::string>& environment) {
  RunOptions options;
  options.input = c.input();
  options.input_kind = input;
  options.output_kind = output;
  options.environment = environment;
  return run_program(options);
}

#if !defined(_WIN32)

TerminalRun converse_on_terminal(const Conversation& c) {
  TerminalRun run;
  TerminalSession session;
  for (const Exchange& e : c.exchanges()) {
    run.expected_screen += e.shown;
    if (!session.wait_for(run.expected_screen, 5000)) break;  // the comparison shows why
    session.type(e.typed);
    run.expected_screen += e.typed;  // the terminal echoes the line as it is typed
  }
  run.expected_screen += c.last_records();
  run.result = session.finish();
  return run;
}
#endif

}  // namespace jdtest
