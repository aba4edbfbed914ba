// Figures for one input statement on a record that is already in the unit (scanning and
// storing, without system reads), for each kind of item and value, and for the number
// conversions alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/input_statement.h"
#include "console/integer_conversion.h"
#include "console/perform_input_statement.h"
#include "console/read_record.h"
#include "console/real_conversion.h"

namespace {

using namespace jd;

// A unit whose read-ahead holds one line, put back before every statement.
class LoadedUnit {
 public:
  explicit LoadedUnit(const std::string& line) : line_(line) {
    unit_.number = kDefaultInputUnit;
    unit_.file_name = "bench";
    begin_input_records(unit_);
    // Grows the record by doubling until the line fits, so that the copy in statement stays in
    // bounds. Doubling never leaves zero, so begin_input_records has to have given the record a
    // size first.
    while (unit_.input.record.size() < line_.size())
      unit_.input.record.resize(unit_.input.record.size() * 2);
  }
  // Puts the line's bytes back at the start of the record and resets the read-ahead to cover
  // exactly them, so each call starts from the same state whatever the previous statement
  // consumed. The copy is part of the measured time.
  RuntimeCondition statement(const InputItem& item) {
    std::memcpy(unit_.input.record.data(), line_.data(), line_.size());
    unit_.input.read_ahead_start = 0;
    unit_.input.read_ahead_count = line_.size();
    return perform_input_statement(unit_, item);
  }

 private:
  std::string line_;
  UnitBlock unit_;
};

// T, deduced from the last argument, picks the kind of item: std::int32_t{0}, 0.0f and 0.0 give an
// integer, a single and a double. The unit is built before the loop, so its setup is not timed.
template <typename T>
void run_statements(benchmark::State& state, const std::string& line, T item) {
  LoadedUnit unit(line);
  for (auto _ : state) {
    RuntimeCondition got = unit.statement(InputItem::of(item));
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(item);
  }
}

// The destination is a single character, so a longer value such as 'it''s' does not fit it whole.
void text_statements(benchmark::State& state, const std::string& line) {
  LoadedUnit unit(line);
  char answer = ' ';
  for (auto _ : state) {
    RuntimeCondition got = unit.statement(InputItem::of_text(&answer, 1));
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(answer);
  }
}

void BM_IntegerYear(benchmark::State& s) { run_statements(s, "2007\r\n", std::int32_t{0}); }
void BM_IntegerFromReal(benchmark::State& s) { run_statements(s, "1e10\r\n", std::int32_t{0}); }
void BM_IntegerLogical(benchmark::State& s) { run_statements(s, "Trento\r\n", std::int32_t{0}); }
void BM_IntegerRepeat(benchmark::State& s) { run_statements(s, "2*5\r\n", std::int32_t{0}); }
void BM_SingleHour(benchmark::State& s) { run_statements(s, "12.7\r\n", 0.0f); }
void BM_SingleComplex(benchmark::State& s) { run_statements(s, "(5,6)\r\n", 0.0f); }
void BM_DoubleSecond(benchmark::State& s) { run_statements(s, "59.123456789\r\n", 0.0); }
// The record is 10003 bytes long: 10000 blanks to pass over, then the digit and the line end.
void BM_DoubleBlankLead(benchmark::State& s) {
  run_statements(s, std::string(10000, ' ') + "5\r\n", 0.0);
}
void BM_Double10000Digits(benchmark::State& s) {
  run_statements(s, "0." + std::string(10000, '3') + "\r\n", 0.0);
}
void BM_TextBare(benchmark::State& s) { text_statements(s, "s\r\n"); }
void BM_TextDelimited(benchmark::State& s) { text_statements(s, "'it''s'\r\n"); }
// With its two apostrophes and the line end, the record takes 2053 bytes.
void BM_TextLongest(benchmark::State& s) {
  text_statements(s, "'" + std::string(2049, 'x') + "'\r\n");
}

BENCHMARK(BM_IntegerYear);
BENCHMARK(BM_IntegerFromReal);
BENCHMARK(BM_IntegerLogical);
BENCHMARK(BM_IntegerRepeat);
BENCHMARK(BM_SingleHour);
BENCHMARK(BM_SingleComplex);
BENCHMARK(BM_DoubleSecond);
BENCHMARK(BM_DoubleBlankLead);
BENCHMARK(BM_Double10000Digits);
BENCHMARK(BM_TextBare);
BENCHMARK(BM_TextDelimited);
BENCHMARK(BM_TextLongest);

// The text is the smallest 32-bit integer; its magnitude, 2147483648, is one more than the largest
// positive value.
void BM_ConvertInteger(benchmark::State& state) {
  std::int32_t out = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert_integer("-2147483648", out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ConvertInteger);

void BM_ConvertDouble(benchmark::State& state, const char* text) {
  double out = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert_double(text, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK_CAPTURE(BM_ConvertDouble, short, "2454121.75");
BENCHMARK_CAPTURE(BM_ConvertDouble, seventeen_digits, "2454121.8333333335");
BENCHMARK_CAPTURE(BM_ConvertDouble, no_letter_exponent, "2.5+3");
// The exponent's digits alone exceed the range of a 32-bit integer.
BENCHMARK_CAPTURE(BM_ConvertDouble, huge_exponent, "1e-999999999999");

void BM_ConvertSingle(benchmark::State& state, const char* text) {
  float out = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert_single(text, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK_CAPTURE(BM_ConvertSingle, hour, "12.7");
// The text lies above the largest float, about 3.4028234664e38, but just below the midpoint
// between it and 2 to the 128th, so rounding to nearest still gives a finite value.
BENCHMARK_CAPTURE(BM_ConvertSingle, near_bound, "3.4028235677973362e38");

}  // namespace
