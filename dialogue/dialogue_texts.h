// Every text the conversation shows, each the one text item of its record. Trailing blanks
// belong to the texts and are written.
#pragma once

#include <string_view>

namespace jd::text {

// clang-format off: one screen line a line
inline constexpr std::string_view kBanner[] = {
    "Questo programma chiede la data e l'ora    ",  "civile e restituisce l'equivalente sotto   ",
    "forma di giorno giuliano, utile per         ", "descrivere i fenomeni astronomici nel tempo.",
    "********************************************",
};
// clang-format on

inline constexpr std::string_view kYearPrompt = "Anno? [dopo il -4713]";
inline constexpr std::string_view kMonthPrompt = "Mese? [numero di 1 a 12]";
inline constexpr std::string_view kDayPrompt = "Giorno? [numero]";

inline constexpr std::string_view kFebruaryLength = "Febbraio non ha piu' di 29 giorni.";
// This and the next three answer day 31 alone, since the day prompt repeats until the day is 1 to
// 31.
inline constexpr std::string_view kAprilLength = "Aprile non ha piu' di 30 giorni.";
inline constexpr std::string_view kJuneLength = "Giugno non ha piu' di 30 giorni.";
inline constexpr std::string_view kSeptemberLength = "Settembre non ha piu' di 30 giorni.";
inline constexpr std::string_view kNovemberLength = "Novembre non ha piu' di 30 giorni.";

// Each element is written as its own record; month and day are then asked again, while the year
// stays.
inline constexpr std::string_view kNotLeapYear[] = {
    "La data immessa non esiste perche' l'anno",
    "immesso non e' bisestile.",
};

// Unlike the refusals above, this leads to no new question about the date: the dialogue goes on to
// the hour.
inline constexpr std::string_view kCalendarGap[] = {
    "La data immessa e' stata eliminata con il",
    "cambio di calendario, viene portata al",
    "15 ottobre 1582, a mezzanotte.",
};

// Whole numbers only, both ends included: 7.5 is asked again, and 24 adds 24 / 24 = 1 day.
inline constexpr std::string_view kHourPrompt = "Ora? [0-24]";
inline constexpr std::string_view kMinutePrompt = "Minuto? [0-59]";
// Just a negative answer is refused. There is no upper limit, so 86400 moves the result on by one
// day.
inline constexpr std::string_view kSecondPrompt = "Secondo? [maggiore di 00.000000]";
inline constexpr std::string_view kResultLabel = "Giorno giuliano numero:";
// Only a lower-case s starts another conversion.
inline constexpr std::string_view kRepeatQuestion = "Altra conversione?[s/n]";
inline constexpr std::string_view kClosingLine = "2007. Corvanel.";

// The lengths count the trailing blanks: a lost blank shows here before it shows on screen.
static_assert(kBanner[0].size() == 43 && kBanner[1].size() == 43 && kBanner[2].size() == 44 &&
              kBanner[3].size() == 44 && kBanner[4].size() == 44);
static_assert(kYearPrompt.size() == 21 && kMonthPrompt.size() == 24 && kDayPrompt.size() == 16);
static_assert(kFebruaryLength.size() == 34 && kAprilLength.size() == 32 &&
              kJuneLength.size() == 32 && kSeptemberLength.size() == 35 &&
              kNovemberLength.size() == 34);
static_assert(kNotLeapYear[0].size() == 41 && kNotLeapYear[1].size() == 25);
// A line added to the array would be written by skip_calendar_gap's loop, but goes unmeasured
// until a term is added here.
static_assert(kCalendarGap[0].size() == 41 && kCalendarGap[1].size() == 38 &&
              kCalendarGap[2].size() == 30);
static_assert(kHourPrompt.size() == 11 && kMinutePrompt.size() == 14 && kSecondPrompt.size() == 32);
static_assert(kResultLabel.size() == 23 && kRepeatQuestion.size() == 23 &&
              kClosingLine.size() == 15);

}  // namespace jd::text
