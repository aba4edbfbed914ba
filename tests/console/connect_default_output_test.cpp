#include "console/connect_default_output.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "output_fixture.h"
#include "platform/files/handle.h"
#include "support/run_program.h"

namespace jd {
namespace {

TEST(ConnectDefaultOutput, TheConnectionSetsTheUnitsRecordsUp) {
  test::Pipe pipe;
  const std::string file = test::path_in(jdtest::make_temporary_directory(), "out.txt");
  const struct {
    const char* what;
    std::optional<std::string> for_print;
    bool buffered;
    std::string file_name;
    bool opened_by_name;
    bool cut_after_first_record;
  } cases[] = {
      {"no FOR_PRINT", std::nullopt, false, "CONOUT$", false, false},
      {"FOR_PRINT=con, buffered", std::string(" con "), true, "con", false, false},
      {"a disk file", file, false, file, true, true},
      {"a pipe", pipe.path(), true, pipe.path(), true, false},
  };
  for (const auto& c : cases) {
    test::OutputUnit out(c.for_print, c.buffered);
    const UnitBlock& u = out.unit;
    ASSERT_EQ(out.connection, kNoCondition) << c.what;
    EXPECT_TRUE(u.connected) << c.what;
    EXPECT_EQ(u.file_name, c.file_name) << c.what;
    EXPECT_EQ(u.opened_by_name, c.opened_by_name) << c.what;
    EXPECT_EQ(u.output.buffered, c.buffered) << c.what;
    if (c.opened_by_name) {
      EXPECT_EQ(u.output.cut_after_first_record, c.cut_after_first_record) << c.what;
    } else {
      // whether it is a disk file is up to the test runner
      EXPECT_EQ(u.handle, platform::standard_handle(platform::StandardStream::Output)) << c.what;
    }
    EXPECT_EQ(u.output.line_length, 80) << c.what;
    EXPECT_EQ(u.output.maximum_record_length, 132) << c.what;
    EXPECT_EQ(u.output.buffer.size(), 8192u) << c.what;
  }
}

}  // namespace
}  // namespace jd
