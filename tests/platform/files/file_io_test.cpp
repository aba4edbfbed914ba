// Reads through the system's handles: the ends of the input as pipes and files give them.
#include "platform/files/file_io.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/file_type.h"
#include "platform/files/system_error.h"
#include "support/test_handles.h"

namespace jd::platform {
namespace {

TEST(FileIo, PipeWhoseWriterHasGoneEndsTheStandardInput) {
  const Handle pipe = test::pipe_holding("n\n");
  ASSERT_NE(pipe, kNoHandle);
  ASSERT_EQ(file_type(pipe), FileType::Pipe);
  char bytes[8];
  IoResult got = read_from(pipe, bytes, sizeof bytes);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(std::string(bytes, got.count), "n\n");
  got = read_from(pipe, bytes, sizeof bytes);
  const int end = test::end_of_pipe_code();
  EXPECT_EQ(got.ok, end == 0);
  EXPECT_EQ(got.count, 0u);
  EXPECT_EQ(got.error, end);
  // A failure there is the end of the file on the standard input only.
  if (end != 0) {
    EXPECT_TRUE(read_failure_is_end_of_file(got.error, true));
    EXPECT_FALSE(read_failure_is_end_of_file(got.error, false));
  }
  test::close_handle(pipe);
}

TEST(FileIo, FileEndsWithAReadOfNothing) {
  const Handle file = test::file_holding("2000\r\n");
  ASSERT_NE(file, kNoHandle);
  EXPECT_EQ(file_type(file), FileType::Disk);
  char bytes[64];
  IoResult got = read_from(file, bytes, sizeof bytes);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(std::string(bytes, got.count), "2000\r\n");
  got = read_from(file, bytes, sizeof bytes);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.count, 0u);
  EXPECT_EQ(got.error, 0);
  test::close_handle(file);
}

}  // namespace
}  // namespace jd::platform
