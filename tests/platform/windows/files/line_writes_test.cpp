// The ending's write through the system's handles, which does not wait for ever for a reader
// that stopped (POSIX's: tests/platform/posix/files/line_writes_test.cpp).
#include "platform/files/file_io.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace jd::platform {
namespace {

Handle bits(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

struct Pipe {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  Pipe() { EXPECT_TRUE(::CreatePipe(&reader, &writer, nullptr, 4096)); }
  ~Pipe() {
    if (reader) ::CloseHandle(reader);
    if (writer) ::CloseHandle(writer);
  }
  void close_writer() {
    ::CloseHandle(writer);
    writer = nullptr;
  }
};

TEST(WriteLinesWithin, WriteGivesUpOnAPipeNobodyReads) {
  Pipe pipe;
  std::string records;
  while (records.size() < 64 * 1024) records += std::string(132, 'r') + "\r\n";
  const int patience_ms = 300;
  const auto start = std::chrono::steady_clock::now();
  IoResult r = write_lines_within(bits(pipe.writer), records.data(), records.size(), patience_ms);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.stuck);
  EXPECT_EQ(r.error, ERROR_TIMEOUT);
  EXPECT_LT(r.count, records.size());
  EXPECT_GE(waited.count(), patience_ms);
  EXPECT_LT(waited.count(), patience_ms + 1000) << "the patience is not kept";
  // What the pipe took is there for a reader that comes back, and nothing more arrives.
  std::string arrived(records.size(), '\0');
  DWORD got = 0;
  DWORD waiting = 0;
  ASSERT_TRUE(::PeekNamedPipe(pipe.reader, nullptr, 0, nullptr, &waiting, nullptr));
  ASSERT_TRUE(waiting == 0 || ::ReadFile(pipe.reader, arrived.data(), waiting, &got, nullptr));
  EXPECT_EQ(got, r.count);
  EXPECT_EQ(r.count % 134, 0u) << "the pipe took a line in part";
}

TEST(WriteLinesWithin, WriteThatAReaderTakesGoesWhole) {
  Pipe pipe;
  std::string records;
  for (int i = 0; records.size() < 50000; ++i) records += " record " + std::to_string(i) + "\r\n";
  std::string arrived;
  std::thread reader([&] {
    char piece[1000];
    DWORD got = 0;
    while (::ReadFile(pipe.reader, piece, sizeof piece, &got, nullptr) && got > 0) {
      arrived.append(piece, got);
      ::Sleep(1);  // slower than the writer, never stopped
    }
  });
  IoResult r = write_lines_within(bits(pipe.writer), records.data(), records.size(), 300);
  pipe.close_writer();
  reader.join();
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.stuck);
  EXPECT_EQ(r.count, records.size());
  EXPECT_EQ(arrived, records);
}

}  // namespace
}  // namespace jd::platform
