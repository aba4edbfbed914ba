// Reads and writes through the system's handles: the ends of the input as pipes and files
// give them, and the ending's write that does not wait for ever for a reader that stopped.
#include "platform/files/file_io.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files/file_type.h"
#include "platform/files/open_by_name.h"
#include "platform/files/system_error.h"
#include "tests/platform/windows/files/scratch_folder.h"

namespace jd::platform {
namespace {

using FileIo = testing_windows::ScratchFolder;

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

TEST_F(FileIo, PipeWhoseWriterHasGoneEndsTheStandardInput) {
  Pipe pipe;
  ASSERT_EQ(file_type(bits(pipe.reader)), FileType::Pipe);
  ASSERT_TRUE(write_all(bits(pipe.writer), "n\n", 2).ok);
  pipe.close_writer();
  char bytes[8];
  IoResult got = read_from(bits(pipe.reader), bytes, sizeof bytes);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(std::string(bytes, got.count), "n\n");
  got = read_from(bits(pipe.reader), bytes, sizeof bytes);
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.error, ERROR_BROKEN_PIPE);
  EXPECT_TRUE(read_failure_is_end_of_file(got.error, true));
}

TEST_F(FileIo, FileEndsWithAReadOfNothing) {
  make_file("answers.txt", "2000\r\n");
  OpenResult file = open_by_name("answers.txt", Direction::Input);
  ASSERT_NE(file.handle, kNoHandle) << file.error;
  EXPECT_EQ(file_type(file.handle), FileType::Disk);
  char bytes[64];
  IoResult got = read_from(file.handle, bytes, sizeof bytes);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(std::string(bytes, got.count), "2000\r\n");
  got = read_from(file.handle, bytes, sizeof bytes);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.count, 0u);
  EXPECT_EQ(got.error, 0);
  close_handle(file.handle, nullptr);
}

TEST_F(FileIo, WriteGivesUpOnAPipeNobodyReads) {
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

TEST_F(FileIo, WriteThatAReaderTakesGoesWhole) {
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
