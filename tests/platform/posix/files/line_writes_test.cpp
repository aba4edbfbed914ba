// Writes that must leave whole lines through a socket that shows each write, and what an
// ending's bounded write does with a descriptor's mode and a file it gave up on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/file_io.h"
#include "tests/platform/files/numbered_records.h"

namespace jd::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  int reader = -1, writer = -1;
  Pipe() { EXPECT_EQ(pipe2(&reader, O_CLOEXEC), 0); }
  ~Pipe() {
    if (reader >= 0) close(reader);
    if (writer >= 0) close(writer);
  }
  // Fills the pipe to the last byte it takes, without waiting.
  std::size_t fill() {
    fcntl(writer, F_SETFL, O_NONBLOCK);
    std::size_t filled = 0;
    const char byte = 'f';
    while (write(writer, &byte, 1) == 1) ++filled;
    fcntl(writer, F_SETFL, 0);
    return filled;
  }
};

IoResult write_lines_within_a_second(Handle handle, const void* bytes, std::size_t size) {
  return write_lines_within(handle, bytes, size, 1000);
}

// Each write to a sequenced-packet socket arrives as one message: the pieces can be seen.
TEST(WriteLines, GoesInPiecesOfWholeLinesWhereAWriteMayBeTakenInPart) {
  const std::string bytes = numbered_records(1000);
  for (auto write : {&write_lines, &write_lines_within_a_second}) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    std::vector<std::string> pieces;
    std::thread reader([&] {
      char piece[65536];
      for (ssize_t n; (n = recv(ends[1], piece, sizeof piece, 0)) > 0;)
        pieces.emplace_back(piece, n);
    });
    IoResult r = write(ends[0], bytes.data(), bytes.size());
    shutdown(ends[0], SHUT_WR);
    reader.join();
    close(ends[0]);
    close(ends[1]);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.count, bytes.size());
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_LE(piece.size(), kWholeWriteLimit);
      EXPECT_EQ(piece.back(), '\n');
      joined += piece;
    }
    EXPECT_EQ(joined, bytes);
  }
}

long milliseconds_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A pipe whose reader has stopped: the write gives up (tests/platform/files/
// write_lines_within_test.cpp) and leaves the handle's own mode as it was, and the same file,
// given up on, takes nothing more: the next write gives up at once.
TEST(WriteLinesWithin, LeavesTheModeAndTakesNothingMoreOfAFileGivenUpOn) {
  Pipe pipe;
  pipe.fill();
  const std::string bytes = numbered_records(1000);
  const int patience_ms = 300;
  IoResult r = write_lines_within(pipe.writer, bytes.data(), bytes.size(), patience_ms);
  EXPECT_TRUE(r.stuck);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(fcntl(pipe.writer, F_GETFL) & O_NONBLOCK, 0);

  char room[kWholeWriteLimit];
  ASSERT_EQ(read(pipe.reader, room, sizeof room), static_cast<ssize_t>(sizeof room));
  const auto again = Clock::now();
  r = write_lines_within(pipe.writer, bytes.data(), bytes.size(), patience_ms);
  EXPECT_TRUE(r.stuck);
  EXPECT_EQ(r.count, 0u) << "the room made is not taken";
  EXPECT_LT(milliseconds_since(again), patience_ms);
}

}  // namespace
}  // namespace jd::platform
