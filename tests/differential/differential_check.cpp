// Compares the program's number conversions with independent references on random inputs:
// the real conversions of the answers with strtod/strtof, the 24-character field of a double
// with printf's digits, the integer conversion and the truncation to 32 bits with exact
// arithmetic. Prints the counts and the differences found; exits 1 when there is any.
//
//   differential_check [--cases N] [--seed S] [--threads T]
//
// Its last line is a digest of every answer the program gave (the conversions' conditions and
// bits, the fields' characters, the integers): two machines that print the same digest for
// the same cases, seed and threads gave the same bytes.
#include <cfenv>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/double_field.h"
#include "console/fixed_field.h"
#include "console/integer_conversion.h"
#include "console/real_conversion.h"
#include "platform/processor/floating_point.h"
#include "tests/differential/double_field_reference.h"
#include "tests/differential/number_source.h"
#include "tests/differential/references.h"

namespace jdcheck {
namespace {

enum Check { kSingle, kDouble, kField, kInteger, kTruncation, kFieldRoads, kChecks };
const char* const kCheckNames[kChecks] = {"real conversion, single", "real conversion, double",
                                          "field of a double",       "integer conversion",
                                          "truncation to 32 bits",   "field, quick road"};

// FNV-1a over the bytes of the answers, in the order they are given.
class AnswerDigest {
 public:
  template <typename T>
  void add(const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3u;
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325u;
};

struct Tally {
  std::uint64_t cases[kChecks] = {};
  std::uint64_t differences[kChecks] = {};
  AnswerDigest answers;
};

// Differences are printed as they are found, the first few of them in full.
class DifferenceLog {
 public:
  void add(Check check, const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (++shown_ <= 20) std::printf("DIFFERENCE (%s): %s\n", kCheckNames[check], what.c_str());
  }

 private:
  std::mutex mutex_;
  int shown_ = 0;
};

std::string shortened(std::string_view text) {
  if (text.size() <= 120) return std::string(text);
  return std::string(text.substr(0, 60)) + "..." + std::string(text.substr(text.size() - 40)) +
         " (" + std::to_string(text.size()) + " characters)";
}

std::string hex(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// The program's own arithmetic, in the floating-point state that its start-up sets (on an x87
// unit, 53-bit precision, which then rounds every operation); the draws and the references
// keep the C library's.
class AsTheProgram {
 public:
  AsTheProgram() {
    std::fegetenv(&saved_);
    jd::platform::set_double_precision();
  }
  ~AsTheProgram() { std::fesetenv(&saved_); }
  AsTheProgram(const AsTheProgram&) = delete;
  AsTheProgram& operator=(const AsTheProgram&) = delete;

 private:
  std::fenv_t saved_;
};

// A value that no conversion produces, to see that a refused conversion leaves the item alone.
template <typename T>
T untouched_marker() {
  T marker;
  std::memset(&marker, 0x5A, sizeof marker);
  return marker;
}

template <typename T>
bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
std::string real_difference(const DecimalText& number, RealExpectation want,
                            jd::RuntimeCondition (*convert)(std::string_view, T&),
                            AnswerDigest& answers) {
  T got = untouched_marker<T>();
  const jd::RuntimeCondition condition = [&] {
    AsTheProgram program;
    return convert(number.free_form, got);
  }();
  answers.add(jd::condition_number(condition));
  answers.add(got);
  const bool right =
      want.conversion_error
          ? condition == jd::condition::kConversionError && same_bits(got, untouched_marker<T>())
          : condition == jd::kNoCondition && same_bits(got, static_cast<T>(want.value));
  if (right) return {};
  return "\"" + shortened(number.free_form) + "\" (C: " + shortened(number.c_syntax) +
         "): got condition " + std::to_string(jd::condition_number(condition)) + " value " +
         hex(got) + ", expected " +
         (want.conversion_error ? std::string("condition 64") : hex(want.value));
}

std::string integer_difference(const std::string& text, AnswerDigest& answers) {
  const IntegerExpectation want = expected_integer(text);
  std::int32_t got = 0x5A5A5A5A;
  const jd::RuntimeCondition condition = jd::convert_integer(text, got);
  answers.add(jd::condition_number(condition));
  answers.add(got);
  const bool right = want.conversion_error
                         ? condition == jd::condition::kConversionError && got == 0x5A5A5A5A
                         : condition == jd::kNoCondition && got == want.value;
  if (right) return {};
  return "\"" + text + "\": got condition " + std::to_string(jd::condition_number(condition)) +
         " value " + std::to_string(got) + ", expected " +
         (want.conversion_error ? std::string("condition 64") : std::to_string(want.value));
}

std::string truncation_difference(double value, AnswerDigest& answers) {
  const std::int32_t got = [value] {
    AsTheProgram program;
    return jd::truncate_to_int32(value);
  }();
  answers.add(got);
  const std::int32_t want = expected_truncation(value);
  if (got == want) return {};
  return hex(value) + ": got " + std::to_string(got) + ", expected " + std::to_string(want);
}

// The quick road of the field against the general one, where the two are likeliest to part:
// every power of ten from 1 to 10^15, and every place where the 15 digits' rounding carries
// through trailing nines, each with the doubles around it on both sides, of both signs.
class FieldRoads {
 public:
  FieldRoads(Tally& tally, DifferenceLog& log) : tally_(tally), log_(log) {}

  void run(std::uint64_t seed) {
    for (int p = 0; p <= 15; ++p) around(std::pow(10.0, p), 4096);
    std::mt19937_64 draw(seed);
    for (int whole = 1; whole <= 15; ++whole) {
      const double scale = std::pow(10.0, 15 - whole);
      for (int nines = 1; nines <= 14; ++nines) {
        const double tail = std::pow(10.0, nines);
        for (int i = 0; i < 16; ++i) {
          // A 15-digit number ending in `nines` nines, and the tie behind it.
          const double head = static_cast<double>(1 + draw() % 99999) * 1e9;
          double digits = std::fmod(head, 1e15 / tail) * tail + (tail - 1);
          if (digits < 1e14) digits += 1e14;
          around((digits + 0.5) / scale, 64);
        }
      }
    }
  }

 private:
  void around(double center, int steps) {
    double below = center, above = center;
    for (int i = 0; i <= steps; ++i) {
      for (double value : {below, above, -below, -above}) check(value);
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, INFINITY);
    }
  }

  void check(double value) {
    AsTheProgram program;
    jd::DoubleField quick;
    ++tally_.cases[kFieldRoads];
    if (!jd::format_fixed_field(value, quick)) return;
    const jd::DoubleField general = jd::format_double_field_generally(value);
    tally_.answers.add(quick);
    if (quick == general) return;
    ++tally_.differences[kFieldRoads];
    log_.add(kFieldRoads, hex(value) + ": quick \"" + std::string(quick.begin(), quick.end()) +
                              "\", general \"" + std::string(general.begin(), general.end()) +
                              "\"");
  }

  Tally& tally_;
  DifferenceLog& log_;
};

// One round checks one number of each kind; the real text is read as a single and as a double.
void run_rounds(std::uint64_t seed, std::uint64_t rounds, Tally& tally, DifferenceLog& log) {
  NumberSource source(seed);
  auto count = [&](Check check, const std::string& difference) {
    ++tally.cases[check];
    if (difference.empty()) return;
    ++tally.differences[check];
    log.add(check, difference);
  };
  for (std::uint64_t i = 0; i < rounds; ++i) {
    AnswerDigest& answers = tally.answers;
    const DecimalText number = source.real_text();
    count(kSingle,
          real_difference<float>(number, expected_single(number), jd::convert_single, answers));
    count(kDouble,
          real_difference<double>(number, expected_double(number), jd::convert_double, answers));
    const double shown = source.field_value();
    const jd::DoubleField field = [shown] {
      AsTheProgram program;
      return jd::format_double_field(shown);
    }();
    answers.add(field);
    count(kField, double_field_difference(shown, field));
    count(kInteger, integer_difference(source.integer_text(), answers));
    count(kTruncation, truncation_difference(source.truncation_value(), answers));
  }
}

std::uint64_t option(int argc, char** argv, const char* name, std::uint64_t fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::strtoull(argv[i + 1], nullptr, 0);
  return fallback;
}

}  // namespace
}  // namespace jdcheck

int main(int argc, char** argv) {
  using namespace jdcheck;
  const std::uint64_t cases = option(argc, argv, "--cases", 1000000);
  const std::uint64_t seed = option(argc, argv, "--seed", 20070131);
  const unsigned threads =
      static_cast<unsigned>(std::max<std::uint64_t>(1, option(argc, argv, "--threads", 1)));
  // Each round checks one case of every kind but the quick road's, which has cases of its own.
  const std::uint64_t rounds = (cases + kFieldRoads - 1) / kFieldRoads;

  const auto start = std::chrono::steady_clock::now();
  std::vector<Tally> tallies(threads);
  DifferenceLog log;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    const std::uint64_t share = rounds / threads + (t < rounds % threads ? 1 : 0);
    workers.emplace_back(run_rounds, seed * 1000003 + t, share, std::ref(tallies[t]),
                         std::ref(log));
  }
  Tally roads;  // on this thread, beside the workers
  FieldRoads(roads, log).run(seed);
  for (std::thread& w : workers) w.join();
  tallies.push_back(roads);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  Tally total;
  for (const Tally& t : tallies) {
    for (int c = 0; c < kChecks; ++c) {
      total.cases[c] += t.cases[c];
      total.differences[c] += t.differences[c];
    }
    total.answers.add(t.answers.value());
  }
  std::uint64_t all_cases = 0, all_differences = 0;
  for (int c = 0; c < kChecks; ++c) {
    std::printf("%-26s %12" PRIu64 " cases %8" PRIu64 " differences\n", kCheckNames[c],
                total.cases[c], total.differences[c]);
    all_cases += total.cases[c];
    all_differences += total.differences[c];
  }
  std::printf("%" PRIu64 " cases, %" PRIu64 " differences, seed %" PRIu64
              ", %u thread(s), %.1f s\n",
              all_cases, all_differences, seed, threads, seconds);
  std::printf("answers digest %016" PRIX64 "\n", total.answers.value());
  return all_differences == 0 ? 0 : 1;
}
