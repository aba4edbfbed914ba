// The ending's bounded write: a reader that stopped does not hold it past its patience, and
// what it leaves in the pipe ends at a line end; a reader that reads, even slowly or back
// within the patience, gets every byte.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files/file_io.h"
#include "support/test_handles.h"
#include "tests/platform/files/numbered_records.h"

namespace jd::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Records of 132 characters, as a unit's full records are.
std::string full_records(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += std::string(132, 'r') + "\r\n";
  return bytes;
}

long milliseconds_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A pipe with room for one whole write, whose reader never reads: the first piece goes whole,
// the rest is dropped once the patience has run out.
TEST(WriteLinesWithin, GivesUpOnAStoppedReaderAtALineEnd) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"short records", numbered_records(1000)}, {"full records", full_records(500)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::HeldPipe pipe(kWholeWriteLimit);
    const int patience_ms = 300;
    const auto start = Clock::now();
    IoResult r = write_lines_within(pipe.writer(), c.bytes.data(), c.bytes.size(), patience_ms);
    const long waited = milliseconds_since(start);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stuck);
    EXPECT_EQ(r.error, test::timed_out_code());
    EXPECT_GE(waited, patience_ms);
    EXPECT_LT(waited, patience_ms + 1000) << "the patience is not kept";
    // What the pipe took is there for a reader that comes back, and nothing more arrives.
    const std::string taken = pipe.take_held();
    EXPECT_EQ(taken.size(), r.count);
    EXPECT_EQ(taken, c.bytes.substr(0, first_piece_length(c.bytes.data(), c.bytes.size())));
  }
}

// The bounded wait's other edge: a reader that reads, however slowly, or that comes back
// before the patience has run out, gets it all.
TEST(WriteLinesWithin, WritesEverythingForAReaderThatReads) {
  const struct {
    const char* what;
    int patience_ms;
    std::chrono::milliseconds away;   // once the writer waits for room
    std::chrono::milliseconds pause;  // after each read
  } readers[] = {
      {"back within the patience", 600, std::chrono::milliseconds(300), {}},
      {"slower than the writer, never stopped", 300, {}, std::chrono::milliseconds(1)},
  };
  const std::string bytes = numbered_records(3000);
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.what);
    test::HeldPipe pipe(kWholeWriteLimit);
    std::string arrived;
    std::thread reading([&] {
      while (pipe.held() == 0) std::this_thread::yield();  // the writer has begun
      std::this_thread::sleep_for(reader.away);
      for (std::string piece; !(piece = pipe.read_some()).empty();) {
        arrived += piece;
        std::this_thread::sleep_for(reader.pause);
      }
    });
    IoResult r = write_lines_within(pipe.writer(), bytes.data(), bytes.size(), reader.patience_ms);
    pipe.close_writer();
    reading.join();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.stuck);
    EXPECT_EQ(r.count, bytes.size());
    EXPECT_EQ(arrived, bytes);
  }
}

}  // namespace
}  // namespace jd::platform
