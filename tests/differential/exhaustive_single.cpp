// Every finite single, written as its shortest decimal (std::to_chars) and read back by the
// real conversion of the answers, must give the same bits (negative zero gives +0, as every
// zero the program reads). Prints the count, the differences and the time it took.
//
//   exhaustive_single [--threads T] [--first 0xHHHHHHHH] [--last 0xHHHHHHHH]
#include <atomic>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "console/real_conversion.h"

namespace {

struct Range {
  std::uint64_t first = 0;
  std::uint64_t last = 0xFFFFFFFF;
};

struct Counts {
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> differences{0};
};

std::mutex print_mutex;

void read_back(std::uint32_t bits, Counts& counts) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  // Patterns with all exponent bits set are infinities and NaNs; they are skipped uncounted, which
  // leaves 2^32 - 2^24 patterns of the full range.
  if (!std::isfinite(value)) return;
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  // Starts as a NaN, whose bits match no finite value, so a conversion that stores nothing shows
  // up as a difference.
  float got = NAN;
  const jd::RuntimeCondition condition =
      jd::convert_single(std::string_view(text, static_cast<std::size_t>(written.ptr - text)), got);
  const float expected = value == 0 ? 0.0f : value;
  counts.checked.fetch_add(1, std::memory_order_relaxed);
  if (condition == jd::kNoCondition && std::memcmp(&got, &expected, sizeof got) == 0) return;
  // fetch_add returns the count before this one, so the first 20 differences across all threads
  // are printed and later ones are only counted.
  if (counts.differences.fetch_add(1) < 20) {
    std::lock_guard<std::mutex> lock(print_mutex);
    std::printf("DIFFERENCE: bits %08" PRIX32 " \"%.*s\": condition %d, got %a, expected %a\n",
                bits, static_cast<int>(written.ptr - text), text, jd::condition_number(condition),
                static_cast<double>(got), static_cast<double>(expected));
  }
}

// Threads take interleaved blocks, so each meets every exponent in turn.
void worker(Range range, unsigned index, unsigned threads, Counts& counts) {
  constexpr std::uint64_t kBlock = 1 << 16;
  // With 4 threads, worker 1 starts 65536 patterns after the first and steps by 262144, so the
  // workers' blocks neither overlap nor leave a gap.
  for (std::uint64_t start = range.first + index * kBlock; start <= range.last;
       start += threads * kBlock) {
    const std::uint64_t end = std::min(start + kBlock - 1, range.last);
    // The counter has 64 bits because a 32-bit one would wrap to 0 after 0xFFFFFFFF and the loop
    // would not end.
    for (std::uint64_t bits = start; bits <= end; ++bits)
      read_back(static_cast<std::uint32_t>(bits), counts);
  }
}

// The first match wins, and a name given as the last argument has no value and is ignored. Base 0
// reads both decimal and 0x numbers.
std::uint64_t option(int argc, char** argv, const char* name, std::uint64_t fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::strtoull(argv[i + 1], nullptr, 0);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads =
      static_cast<unsigned>(std::max<std::uint64_t>(1, option(argc, argv, "--threads", 1)));
  const Range range{option(argc, argv, "--first", 0),
                    std::min<std::uint64_t>(option(argc, argv, "--last", 0xFFFFFFFF), 0xFFFFFFFF)};
  Counts counts;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back(worker, range, t, threads, std::ref(counts));
  // The totals are final only once the workers are joined; the relaxed counting relies on that.
  for (std::thread& w : workers) w.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The time for each is elapsed time over the checks of all threads together, not the cost on one
  // thread; a count of zero prints 0.0 instead of dividing by it.
  std::printf(
      "bit patterns %08" PRIX64 " to %08" PRIX64 ": %" PRIu64 " finite singles read back, %" PRIu64
      " differences, %u thread(s), %.1f s (%.1f ns each)\n",
      range.first, range.last, counts.checked.load(), counts.differences.load(), threads, seconds,
      counts.checked.load() ? seconds * 1e9 / static_cast<double>(counts.checked.load()) : 0.0);
  return counts.differences.load() == 0 ? 0 : 1;
}
