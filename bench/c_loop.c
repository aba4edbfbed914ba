/* The yardstick of the whole-program figures: the same conversation as jdconvert for
   well-formed answers, each answer read as a line with fgets and converted with atoi,
   strtof or strtod, each line written with printf; no free-form syntax, no checks beyond
   the dialogue's own. make bench runs it beside the program on the same answers and
   prints the program's CPU time as a multiple of this loop's. Built with the program's
   own flags. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

static const char *const kBanner[] = {
    "Questo programma chiede la data e l'ora    ",  "civile e restituisce l'equivalente sotto   ",
    "forma di giorno giuliano, utile per         ", "descrivere i fenomeni astronomici nel tempo.",
    "********************************************",
};

/* trunc and floor by conversion: the loop loads no libm. */
static double whole(double x) { return (double)(long long)x; }
static double floor_of(double x) {
  double w = whole(x);
  return w > x ? w - 1.0 : w;
}

static double julian_day(int year, int month, int day, float hour, float minute, double second) {
  double correction = 0.0;
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  if (year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)))) {
    double century = (double)(year / 100);
    correction = (2.0 - century) + whole(century * 0.25);
  }
  double days = correction + floor_of(365.25 * year) + whole(30.6001f * (double)(month + 1));
  return (((day + days) + 1720994.5) + hour / 24.0) + minute / 1440.0 + second / 86400.0;
}

static char line[256];

/* Writes the prompt and reads the answer's line; 0 at the end of the input. */
static int answer(const char *prompt) {
  printf(" %s\r\n", prompt);
  return fgets(line, sizeof line, stdin) != NULL;
}

/* Each asks until the answer lies in [low, high]; 0 at the end of the input. */
static int ask_int(const char *prompt, int *value, int low, int high) {
  do {
    if (!answer(prompt)) return 0;
    *value = atoi(line);
  } while (*value < low || *value > high);
  return 1;
}

static int ask_float(const char *prompt, float *value, float high) {
  do {
    if (!answer(prompt)) return 0;
    *value = strtof(line, NULL);
  } while (*value < 0.0f || *value > high);
  return 1;
}

int main(void) {
  for (unsigned i = 0; i < sizeof kBanner / sizeof kBanner[0]; ++i) printf(" %s\r\n", kBanner[i]);
  char reply = 's';
  while (reply == 's') {
    int year, month, day;
    float hour, minute;
    double second;
    if (!ask_int("Anno? [dopo il -4713]", &year, -4713, INT_MAX) ||
        !ask_int("Mese? [numero di 1 a 12]", &month, 1, 12) ||
        !ask_int("Giorno? [numero]", &day, 1, 31) || !ask_float("Ora? [0-24]", &hour, 24.0f) ||
        !ask_float("Minuto? [0-59]", &minute, 59.0f))
      return 24;
    do {
      if (!answer("Secondo? [maggiore di 00.000000]")) return 24;
      second = strtod(line, NULL);
    } while (second < 0.0);
    printf(" Giorno giuliano numero:%19.8f     \r\n",
           julian_day(year, month, day, hour, minute, second));
    if (!answer("Altra conversione?[s/n]")) return 24;
    reply = line[0];
  }
  printf(" 2007. Corvanel.\r\n");
  return 0;
}
