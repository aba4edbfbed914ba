// Figures for the 24-character field of a double: the Julian Days the dialogue prints,
// values of every magnitude, and the two forms apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "console/double_field.h"

namespace {

// The fixed seed gives the same 4096 values in each run, so figures from different runs compare
// like with like.
std::vector<double> julian_days() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> day(0.0, 5373484.5);  // -4712 to 9999
  std::vector<double> values(4096);
  for (double& v : values) v = day(random);
  return values;
}

std::vector<double> random_bit_patterns() {
  std::mt19937_64 random(2);
  std::vector<double> values;
  // Rejected patterns are drawn again, so the vector ends with exactly 4096 values, the count that
  // the mask in run relies on.
  while (values.size() < 4096) {
    std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // A NaN fails v == v; an infinity passes it, but infinity minus infinity is NaN, which fails
    // the second test.
    if (v == v && v - v == 0) values.push_back(v);  // finite
  }
  return values;
}

std::vector<double> small_magnitudes() {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> small(1e-12, 0.09);
  std::vector<double> values(4096);
  for (double& v : values) v = small(random);
  return values;
}

void run(benchmark::State& state, const std::vector<double>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division: 4095 is followed by 4096 & 4095 = 0. It needs a
    // power of two and vectors of at least 4096 values.
    jd::DoubleField field = jd::format_double_field(values[i++ & 4095]);
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_JulianDay_FForm(benchmark::State& state) { run(state, julian_days()); }
void BM_SmallValues_EForm(benchmark::State& state) { run(state, small_magnitudes()); }
void BM_RandomBitPatterns(benchmark::State& state) { run(state, random_bit_patterns()); }

BENCHMARK(BM_JulianDay_FForm);
BENCHMARK(BM_SmallValues_EForm);
BENCHMARK(BM_RandomBitPatterns);

}  // namespace
