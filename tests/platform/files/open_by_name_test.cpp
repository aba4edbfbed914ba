// Files opened by name as a unit opens them: read and write, created when missing, kept and
// written from the start when there, read only when writing is refused; and the null device
// by its name.
#include "platform/files/open_by_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/device_path.h"
#include "platform/files/file_io.h"
#include "platform/files/file_type.h"
#include "support/scratch_folder.h"

namespace jd::platform {
namespace {

using FilesByName = test::ScratchFolder;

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
  namespace fs = std::filesystem;
  make_file("kept.txt", "2000\r\n");
  fs::permissions("kept.txt",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  if (std::fstream("kept.txt", std::ios::in | std::ios::out).is_open()) {
    GTEST_SKIP() << "the system lets this user write a read-only file (root does, and wine run "
                    "by root), so it refuses no open for the retry to follow";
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

}  // namespace
}  // namespace jd::platform
