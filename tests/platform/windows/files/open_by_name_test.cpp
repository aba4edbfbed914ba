// Files opened by name as a unit opens them: read and write, created when missing, kept and
// written from the start when there, read only when writing is refused; and files appended to.
#include "platform/files/open_by_name.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/files/append_file.h"
#include "platform/files/device_path.h"
#include "platform/files/file_io.h"
#include "platform/files/file_type.h"
#include "platform/files/system_error.h"
#include "tests/platform/windows/files/scratch_folder.h"

namespace jd::platform {
namespace {

using FilesByName = testing_windows::ScratchFolder;

std::string read_all(Handle handle) {
  std::string bytes;
  char piece[256];
  for (IoResult got; (got = read_from(handle, piece, sizeof piece)).ok && got.count > 0;)
    bytes.append(piece, got.count);
  return bytes;
}

TEST_F(FilesByName, OpensNewAndExistingFilesForReadingAndWriting) {
  struct Case {
    const char* label;
    const char* before;  // nullptr: no such file
    const char* written;
    const char* after;
  };
  const Case cases[] = {
      {"a new file is created", nullptr, "abc", "abc"},
      {"an existing file is kept and written from its start", "0123456789", "ab", "ab23456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = std::string("file-") + std::to_string(&c - cases) + ".txt";
    if (c.before != nullptr) make_file(name, c.before);
    OpenResult r = open_by_name(name, Direction::Output);
    ASSERT_NE(r.handle, kNoHandle) << r.error;
    EXPECT_FALSE(r.read_only);
    const std::string written = c.written;
    EXPECT_TRUE(write_all(r.handle, written.data(), written.size()).ok);
    EXPECT_TRUE(close_handle(r.handle, nullptr));
    EXPECT_EQ(contents(name), c.after);
  }
}

TEST_F(FilesByName, ReadOnlyFileIsOpenedForReadingAlone) {
  make_file("kept.txt", "2000\r\n");
  ASSERT_TRUE(::SetFileAttributesA("kept.txt", FILE_ATTRIBUTE_READONLY));
  HANDLE writable = ::CreateFileA("kept.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writable != INVALID_HANDLE_VALUE) {
    ::CloseHandle(writable);
    GTEST_SKIP() << "the system lets this user write a read-only file (wine run by root "
                    "does), so it refuses no open for the retry to follow";
  }
  OpenResult r = open_by_name("kept.txt", Direction::Input);
  ASSERT_NE(r.handle, kNoHandle) << r.error;
  EXPECT_TRUE(r.read_only);
  EXPECT_EQ(read_all(r.handle), "2000\r\n");
  const char more[] = "x";
  EXPECT_FALSE(write_all(r.handle, more, 1).ok);
  EXPECT_TRUE(close_handle(r.handle, nullptr));
  EXPECT_EQ(contents("kept.txt"), "2000\r\n");
}

TEST_F(FilesByName, RefusedOpensGiveTheSystemsCode) {
  ASSERT_TRUE(::CreateDirectoryA("folder", nullptr));
  struct Case {
    const char* name;
    DWORD error;
    SystemErrorClass error_class;
  };
  const Case cases[] = {
      {"no-such-folder\\answers.txt", ERROR_PATH_NOT_FOUND, SystemErrorClass::FileNotFound},
      {"folder", ERROR_ACCESS_DENIED, SystemErrorClass::AccessDenied},
  };
  for (const Case& c : cases) {
    OpenResult r = open_by_name(c.name, Direction::Input);
    EXPECT_EQ(r.handle, kNoHandle) << c.name;
    EXPECT_EQ(r.error, static_cast<int>(c.error)) << c.name;
    EXPECT_EQ(classify_system_error(r.error), c.error_class) << c.name;
  }
  EXPECT_EQ(::GetFileAttributesA("no-such-folder"), INVALID_FILE_ATTRIBUTES) << "nothing created";
}

TEST_F(FilesByName, NullDeviceTakesEverythingAndGivesNothing) {
  const char* path = device_path("NUL");
  ASSERT_NE(path, nullptr);
  OpenResult r = open_device(path);
  ASSERT_NE(r.handle, kNoHandle) << r.error;
  const char line[] = " Anno? [dopo il -4713]\r\n";
  EXPECT_TRUE(write_all(r.handle, line, sizeof line - 1).ok);
  char byte;
  IoResult got = read_from(r.handle, &byte, 1);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.count, 0u);
  EXPECT_EQ(file_type(r.handle), FileType::Character) << "the device, not a file of its name";
  EXPECT_TRUE(close_handle(r.handle, nullptr));
}

TEST_F(FilesByName, AppendedBytesGoAfterWhatTheFileHolds) {
  make_file("log.txt", "first\r\n");
  int error = 0;
  Handle log = open_log_for_append("log.txt", &error);
  ASSERT_NE(log, kNoHandle) << error;
  // A second writer appending to the same file (another run's log) writes after the first.
  Handle again = open_log_for_append("log.txt", &error);
  ASSERT_NE(again, kNoHandle) << error;
  EXPECT_TRUE(write_all(log, "second\r\n", 8).ok);
  EXPECT_TRUE(write_all(again, "third\r\n", 7).ok);
  EXPECT_TRUE(close_handle(again, nullptr));
  EXPECT_TRUE(close_handle(log, nullptr));
  EXPECT_EQ(contents("log.txt"), "first\r\nsecond\r\nthird\r\n");
}

TEST_F(FilesByName, ErrorStreamSentToAFileWritesAtItsEnd) {
  make_file("fort0.txt", "earlier\r\n");
  HANDLE original = ::GetStdHandle(STD_ERROR_HANDLE);
  int error = 0;
  Handle file = redirect_standard_error_for_append("fort0.txt", &error);
  ASSERT_NE(file, kNoHandle) << error;
  EXPECT_EQ(reinterpret_cast<Handle>(::GetStdHandle(STD_ERROR_HANDLE)), file);
  const char line[] = "forrtl: severe (24): end-of-file during read\r\r\n";
  EXPECT_TRUE(write_all(file, line, sizeof line - 1).ok);
  ::SetStdHandle(STD_ERROR_HANDLE, original);
  EXPECT_TRUE(close_handle(file, nullptr));
  EXPECT_EQ(contents("fort0.txt"), std::string("earlier\r\n") + line);
}

TEST_F(FilesByName, ErrorStreamStaysWhenItsFileCannotBeOpened) {
  HANDLE original = ::GetStdHandle(STD_ERROR_HANDLE);
  int error = 0;
  EXPECT_EQ(redirect_standard_error_for_append("no-such-folder\\fort0.txt", &error), kNoHandle);
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(::GetStdHandle(STD_ERROR_HANDLE), original);
}

}  // namespace
}  // namespace jd::platform
