// Moving a file's position back (the read-ahead given back to the standard input) and
// cutting the file where it stands.
#include "platform/files/file_position.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/file_io.h"
#include "support/test_handles.h"

namespace jd::platform {
namespace {

std::string read_up_to(Handle handle, std::size_t size) {
  std::string bytes(size, '\0');
  IoResult got = read_from(handle, bytes.data(), size);
  bytes.resize(got.ok ? got.count : 0);
  return bytes;
}

TEST(FilePosition, MovesBackAndCutsWhereItStands) {
  const Handle file = test::file_holding("0123456789");
  ASSERT_NE(file, kNoHandle);
  ASSERT_EQ(read_up_to(file, 10), "0123456789");
  int error = 0;
  ASSERT_TRUE(move_position_back(file, 4, &error)) << error;
  EXPECT_EQ(test::position_of(file), 6);
  EXPECT_EQ(read_up_to(file, 10), "6789");
  ASSERT_TRUE(move_position_back(file, 4, &error)) << error;
  ASSERT_TRUE(cut_file_here(file, &error)) << error;
  EXPECT_EQ(test::position_of(file), 6) << "the cut leaves the position where it was";
  EXPECT_EQ(read_up_to(file, 10), "");
  ASSERT_TRUE(move_position_back(file, 0, &error)) << error;
  ASSERT_TRUE(move_position_back(file, 6, &error)) << error;
  EXPECT_EQ(read_up_to(file, 10), "012345");
  // What the file holds now, read again from its start.
  ASSERT_TRUE(test::set_position(file, 0));
  EXPECT_EQ(read_up_to(file, 64), "012345");
  test::close_handle(file);
}

TEST(FilePosition, RefusesToMoveBeforeTheStart) {
  const Handle file = test::file_holding("2000\r\n");
  ASSERT_NE(file, kNoHandle);
  ASSERT_EQ(read_up_to(file, 3), "200");
  int error = 0;
  EXPECT_FALSE(move_position_back(file, 4, &error));
  EXPECT_EQ(error, test::position_before_start_code());
  EXPECT_FALSE(move_position_back(file, ~std::size_t{0}, &error));
  EXPECT_NE(error, 0);
  EXPECT_EQ(read_up_to(file, 10), "0\r\n") << "the position stays where it was";
  test::close_handle(file);
}

}  // namespace
}  // namespace jd::platform
