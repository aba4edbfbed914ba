// Every decimal string of the number corpus (tests/data/number-corpus), read as a double and
// as a single, gives the bits that independent parsers agreed on.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/real_conversion.h"

namespace jd {
namespace {

namespace fs = std::filesystem;

fs::path corpus_directory() { return fs::path(JDCONVERT_NUMBER_CORPUS); }

template <typename Bits>
Bits hex_field(const std::string& line, std::size_t from, std::size_t to) {
  Bits bits = 0;
  std::from_chars(line.data() + from, line.data() + to, bits, 16);
  return bits;
}

// What the program must give for a listed result: the bits, with -0 as +0, or the
// conversion error where the listed result is an infinity.
struct Expected {
  bool too_large = false;
  std::uint64_t bits = 0;
};

Expected expected_double(std::uint64_t listed) {
  if ((listed & 0x7FF0000000000000u) == 0x7FF0000000000000u) return {true, 0};
  return {false, listed == 0x8000000000000000u ? 0 : listed};
}

Expected expected_single(std::uint32_t listed, const std::string& text) {
  if ((listed & 0x7F800000u) == 0x7F800000u) return {true, 0};
  // Above 3.4028235677973362E38 a single is too large, although the nearest single of
  // the few numbers between that bound and the halfway point is still the largest one.
  if ((listed & 0x7FFFFFFFu) == 0x7F7FFFFFu &&
      std::abs(std::strtod(text.c_str(), nullptr)) > 3.4028235677973362E38)
    return {true, 0};
  return {false, listed == 0x80000000u ? 0 : listed};
}

std::string describe(const std::string& text, const char* type, RuntimeCondition condition,
                     std::uint64_t got, const Expected& want) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, " as %s: condition %d bits %llX, want %s %llX", type,
                condition_number(condition), static_cast<unsigned long long>(got),
                want.too_large ? "condition 64" : "bits",
                static_cast<unsigned long long>(want.bits));
  return text.substr(0, 60) + buffer;
}

TEST(NumberCorpus, EveryStringGivesTheListedSingleAndDouble) {
  const fs::path directory = corpus_directory();
  ASSERT_TRUE(fs::is_directory(directory)) << "the number corpus is not at " << directory;

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  ASSERT_FALSE(files.empty()) << "no corpus files in " << directory;

  std::size_t lines = 0;
  std::vector<std::string> mismatches;
  for (const fs::path& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 32) continue;
      ++lines;
      const std::string text = line.substr(31);

      double d = 0;
      Expected want_d = expected_double(hex_field<std::uint64_t>(line, 14, 30));
      RuntimeCondition cd = convert_double(text, d);
      bool good_d = want_d.too_large
                        ? cd == condition::kConversionError
                        : cd == kNoCondition && std::bit_cast<std::uint64_t>(d) == want_d.bits;
      if (!good_d)
        mismatches.push_back(file.filename().string() + ": " +
                             describe(text, "double", cd, std::bit_cast<std::uint64_t>(d), want_d));

      float f = 0;
      Expected want_f = expected_single(hex_field<std::uint32_t>(line, 5, 13), text);
      RuntimeCondition cf = convert_single(text, f);
      bool good_f = want_f.too_large
                        ? cf == condition::kConversionError
                        : cf == kNoCondition && std::bit_cast<std::uint32_t>(f) == want_f.bits;
      if (!good_f)
        mismatches.push_back(file.filename().string() + ": " +
                             describe(text, "single", cf, std::bit_cast<std::uint32_t>(f), want_f));
    }
  }
  EXPECT_GT(lines, 50000u) << "the corpus has lost lines";
  for (std::size_t i = 0; i < mismatches.size() && i < 20; ++i) ADD_FAILURE() << mismatches[i];
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << 2 * lines
                                  << " conversions differ";
}

}  // namespace
}  // namespace jd
