// Moving a file's position back (the read-ahead given back to the standard input) and
// cutting the file where it stands.
#include "platform/files/file_position.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/files/file_io.h"
#include "platform/files/open_by_name.h"
#include "tests/platform/windows/files/scratch_folder.h"

namespace jd::platform {
namespace {

using FilePosition = testing_windows::ScratchFolder;

std::string read_up_to(Handle handle, std::size_t size) {
  std::string bytes(size, '\0');
  IoResult got = read_from(handle, bytes.data(), size);
  bytes.resize(got.ok ? got.count : 0);
  return bytes;
}

TEST_F(FilePosition, MovesBackAndCutsWhereItStands) {
  make_file("answers.txt", "0123456789");
  OpenResult file = open_by_name("answers.txt", Direction::Output);
  ASSERT_NE(file.handle, kNoHandle) << file.error;
  ASSERT_EQ(read_up_to(file.handle, 10), "0123456789");
  int error = 0;
  ASSERT_TRUE(move_position_back(file.handle, 4, &error)) << error;
  EXPECT_EQ(read_up_to(file.handle, 10), "6789");
  ASSERT_TRUE(move_position_back(file.handle, 4, &error)) << error;
  ASSERT_TRUE(cut_file_here(file.handle, &error)) << error;
  EXPECT_EQ(read_up_to(file.handle, 10), "");
  ASSERT_TRUE(move_position_back(file.handle, 0, &error)) << error;
  ASSERT_TRUE(move_position_back(file.handle, 6, &error)) << error;
  EXPECT_EQ(read_up_to(file.handle, 10), "012345");
  close_handle(file.handle, nullptr);
  EXPECT_EQ(contents("answers.txt"), "012345");
}

TEST_F(FilePosition, RefusesToMoveBeforeTheStart) {
  make_file("answers.txt", "2000\r\n");
  OpenResult file = open_by_name("answers.txt", Direction::Input);
  ASSERT_NE(file.handle, kNoHandle) << file.error;
  ASSERT_EQ(read_up_to(file.handle, 3), "200");
  int error = 0;
  EXPECT_FALSE(move_position_back(file.handle, 4, &error));
  EXPECT_EQ(error, ERROR_NEGATIVE_SEEK);
  EXPECT_FALSE(move_position_back(file.handle, ~std::size_t{0}, &error));
  EXPECT_EQ(read_up_to(file.handle, 10), "0\r\n") << "the position stays where it was";
  close_handle(file.handle, nullptr);
}

}  // namespace
}  // namespace jd::platform
