// Writes that must leave whole lines, and an ending's writes that must not wait past their
// patience, through the kinds of file that may take a write in part.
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

namespace jd::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::string records(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += " record " + std::to_string(i) + "    \r\n";
  return bytes;
}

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
  std::string drain() {
    std::string bytes;
    fcntl(reader, F_SETFL, O_NONBLOCK);
    char buffer[65536];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  }
};

IoResult write_lines_within_a_second(Handle handle, const void* bytes, std::size_t size) {
  return write_lines_within(handle, bytes, size, 1000);
}

// Each write to a sequenced-packet socket arrives as one message: the pieces can be seen.
TEST(WriteLines, GoesInPiecesOfWholeLinesWhereAWriteMayBeTakenInPart) {
  const std::string bytes = records(1000);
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

// A pipe whose reader has stopped, with room for one piece: the piece goes whole, the rest is
// dropped once the patience has run out, and the handle's own mode is as it was.
TEST(WriteLinesWithin, GivesUpOnAStoppedReaderAtALineEnd) {
  Pipe pipe;
  const std::size_t filled = pipe.fill();
  char room[kWholeWriteLimit];
  ASSERT_EQ(read(pipe.reader, room, sizeof room), static_cast<ssize_t>(sizeof room));
  const std::string bytes = records(1000);
  const int patience_ms = 300;
  const auto start = Clock::now();
  IoResult r = write_lines_within(pipe.writer, bytes.data(), bytes.size(), patience_ms);
  const long waited = milliseconds_since(start);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.stuck);
  EXPECT_EQ(r.error, ETIMEDOUT);
  EXPECT_GE(waited, patience_ms);
  EXPECT_LT(waited, patience_ms + 2000) << "the patience is not kept";
  EXPECT_EQ(fcntl(pipe.writer, F_GETFL) & O_NONBLOCK, 0);
  const std::string taken = pipe.drain().substr(filled - sizeof room);
  EXPECT_EQ(taken.size(), r.count);
  EXPECT_EQ(taken, bytes.substr(0, first_piece_length(bytes.data(), bytes.size())));

  // The same file, given up on, takes nothing more: the next write gives up at once.
  pipe.fill();
  const auto again = Clock::now();
  r = write_lines_within(pipe.writer, bytes.data(), bytes.size(), patience_ms);
  EXPECT_TRUE(r.stuck);
  EXPECT_EQ(r.count, 0u);
  EXPECT_LT(milliseconds_since(again), patience_ms);
}

// The bounded wait's other edge: a reader back before the patience has run out gets it all.
TEST(WriteLinesWithin, WritesEverythingForAReaderBackWithinThePatience) {
  Pipe pipe;
  const std::size_t filled = pipe.fill();
  const std::string bytes = records(3000);
  const int patience_ms = 600;
  std::string arrived;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(patience_ms / 2));
    char buffer[4096];
    for (ssize_t n; (n = read(pipe.reader, buffer, sizeof buffer)) > 0;) arrived.append(buffer, n);
  });
  IoResult r = write_lines_within(pipe.writer, bytes.data(), bytes.size(), patience_ms);
  close(pipe.writer);
  pipe.writer = -1;
  reader.join();
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.count, bytes.size());
  EXPECT_EQ(arrived.substr(filled), bytes);
}

}  // namespace
}  // namespace jd::platform
