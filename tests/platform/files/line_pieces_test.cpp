// Where the collected records and the report lines are cut when a write may be taken in part:
// at line ends, in pieces a pipe takes whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/file_io.h"

namespace jd::platform {
namespace {

std::string lines_of(std::size_t line_length, std::size_t count) {
  std::string line(line_length - 2, 'r');
  line += "\r\n";
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) lines += line;
  return lines;
}

TEST(FirstPieceLength, EndsAtTheLastLineEndThatAWholeWriteHolds) {
  const std::string records = lines_of(134, 61);  // 8174 bytes, as a full buffer holds
  const std::string long_line = std::string(5000, 'x') + "\n" + "after\n";
  const struct {
    const char* what;
    std::string bytes;
    std::size_t piece;
  } cases[] = {
      {"lines that a whole write holds", lines_of(40, 3), 120},
      {"bytes after the last line end", "one\ntwo", 4},
      {"no line end at all", "partial", 7},
      {"exactly a whole write", lines_of(64, 64), kWholeWriteLimit},
      {"a full buffer of records", records, 30 * 134},
      {"a line longer than a whole write, alone", long_line, 5001},
      {"a long line without its end", std::string(5000, 'x'), 5000},
      {"one byte beyond a whole write", lines_of(64, 64) + "\n", kWholeWriteLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(first_piece_length(c.bytes.data(), c.bytes.size()), c.piece);
  }
}

}  // namespace
}  // namespace jd::platform
