#include "dialogue/jdconvert.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/input_statement.h"
#include "console/output_statement.h"
#include "console/unit_block.h"
#include "dialogue/datetojd.h"
#include "dialogue/dialogue_texts.h"

namespace jd {
namespace {

// The state of the conversation. It starts at zero and is never cleared, so an answer that
// supplies no value keeps what the previous conversion left (the shifted year and month
// after a date in January or February).
std::int32_t ANNO;
std::int32_t MESE;
std::int32_t GIORNO;
float ORA;
float MINUTO;
double SECONDO;
char RISPOSTA;

void write_line(std::string_view text) {
  OutputContext context;
  write_free_form(context, kDefaultOutputUnit, OutputItem::of_text(text), false);
}

template <typename Variable>
void read_answer(Variable& variable) {
  InputContext context;
  read_free_form(context, kDefaultInputUnit, InputItem::of(variable));
}

void read_one_character(char& variable) {
  InputContext context;
  read_free_form(context, kDefaultInputUnit, InputItem::of_text(&variable, 1));
}

template <typename Variable, typename Accepted>
void ask(std::string_view prompt, Variable& variable, Accepted accepted) {
  do {
    write_line(prompt);
    read_answer(variable);
  } while (!accepted(variable));
}

bool whole_number_within(float value, float highest) {
  return value >= 0.0f && value <= highest && value == std::trunc(value);
}

// The text that refuses the day for the month, or an empty text when the month has it.
// Months 1, 3, 5, 7, 8, 10 and 12 have every day the day prompt accepts.
std::string_view month_length_refusal() {
  if (MESE == 2) return GIORNO > 29 ? text::kFebruaryLength : std::string_view{};
  if (GIORNO <= 30) return {};
  switch (MESE) {
    case 4: return text::kAprilLength;
    case 6: return text::kJuneLength;
    case 9: return text::kSeptemberLength;
    case 11: return text::kNovemberLength;
    default: return {};
  }
}

// 29 February of a year that is not a multiple of 4. A multiple of 100 never reaches the
// test, so 29 February is accepted in 1900, 1500 or -100.
bool missing_leap_day() { return ANNO % 100 != 0 && GIORNO == 29 && ANNO % 4 != 0 && MESE == 2; }

// Month, then day, until the month has the day; a refusal keeps the year.
void ask_month_and_day() {
  for (;;) {
    ask(text::kMonthPrompt, MESE, [](std::int32_t m) { return m >= 1 && m <= 12; });
    ask(text::kDayPrompt, GIORNO, [](std::int32_t d) { return d >= 1 && d <= 31; });
    if (const std::string_view refusal = month_length_refusal(); !refusal.empty()) {
      write_line(refusal);
    } else if (missing_leap_day()) {
      for (std::string_view line : text::kNotLeapYear) write_line(line);
    } else {
      return;
    }
  }
}

// The days 5 to 14 October 1582 were dropped by the change of calendar: such a date
// becomes 15 October, and the time is still asked and used as given.
void skip_calendar_gap() {
  if (ANNO == 1582 && MESE == 10 && GIORNO >= 5 && GIORNO <= 14) {
    for (std::string_view line : text::kCalendarGap) write_line(line);
    GIORNO = 15;
  }
}

void write_result() {
  OutputContext context;
  write_free_form(context, kDefaultOutputUnit, OutputItem::of_text(text::kResultLabel), true);
  const double julian_day = DATETOJD(ANNO, MESE, GIORNO, ORA, MINUTO, SECONDO);
  write_next_item(context, OutputItem::of_double(julian_day), false);
}

void convert_one_date() {
  ask(text::kYearPrompt, ANNO, [](std::int32_t y) { return y >= -4713; });
  ask_month_and_day();
  skip_calendar_gap();
  ask(text::kHourPrompt, ORA, [](float h) { return whole_number_within(h, 24.0f); });
  ask(text::kMinutePrompt, MINUTO, [](float m) { return whole_number_within(m, 59.0f); });
  ask(text::kSecondPrompt, SECONDO, [](double s) { return !(s < 0.0); });
  write_result();
}

}  // namespace

void JDCONVERT() {
  for (std::string_view line : text::kBanner) write_line(line);
  RISPOSTA = 's';
  while (RISPOSTA == 's') {
    convert_one_date();
    write_line(text::kRepeatQuestion);
    read_one_character(RISPOSTA);
  }
  write_line(text::kClosingLine);
}

}  // namespace jd
