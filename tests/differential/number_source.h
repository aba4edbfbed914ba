// Random inputs for the differential checks, weighted towards the places where reading and
// printing numbers go wrong: halfway points, the edges of the ranges, the turns of the forms.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "tests/differential/decimal_text.h"

namespace jdcheck {

class NumberSource {
 public:
  explicit NumberSource(std::uint64_t seed) : random_(seed) {}

  // A number for the real conversions: 1 to over 800 digits, any spelling of the free-form
  // syntax, magnitudes from far below the smallest subnormal to far above the largest value.
  DecimalText real_text();
  // A double for the 24-character field: every exponent, powers of ten, ties.
  double field_value();
  // A double for the truncation to 32 bits: around 2^31, 2^32, 2^63 and anywhere.
  double truncation_value();
  // An integer-form value: a sign and digits, now and then a sign inside.
  std::string integer_text();

 private:
  // Drawn by the source itself, not by a distribution of the C++ library, which draws
  // differently where the machine has no 128-bit integer (32-bit x86): every machine draws
  // the same cases from the same seed.
  std::uint64_t below(std::uint64_t n) {
    const std::uint64_t unfair = (0 - n) % n;  // the residues that would come up once more
    for (;;) {
      const std::uint64_t word = random_();
      if (word >= unfair) return word % n;
    }
  }
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + below(span));
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  char digit() { return static_cast<char>('0' + below(10)); }
  std::string digits(std::size_t count);

  DecimalMagnitude random_magnitude();
  DecimalMagnitude halfway_magnitude();
  DecimalMagnitude edge_magnitude();
  DecimalMagnitude nudged(DecimalMagnitude exact);
  Spelling random_spelling(const DecimalMagnitude& magnitude);
  double finite_double(bool any_sign);

  std::mt19937_64 random_;
};

}  // namespace jdcheck
