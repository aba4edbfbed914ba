// Files opened by name where Windows has its own codes and streams: the codes of refused opens,
// files appended to, and the error stream sent to a file (what every system does:
// tests/platform/files/open_by_name_test.cpp).
#include "platform/files/open_by_name.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/files/append_file.h"
#include "platform/files/file_io.h"
#include "platform/files/system_error.h"
#include "support/scratch_folder.h"

namespace jd::platform {
namespace {

using FilesByName = test::ScratchFolder;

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
