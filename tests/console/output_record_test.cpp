#include "console/output_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/connect_default_output.h"
#include "console/output_placement.h"
#include "output_fixture.h"
#include "support/run_program.h"

namespace jd {
namespace {

using test::OutputUnit;
using test::Pipe;

// A one-text statement: a blank, the text, CR LF.
RuntimeCondition write_line(UnitBlock& unit, const std::string& text) {
  begin_record(unit);
  // A failure while placing the text returns at once, so the record is then not ended.
  if (RuntimeCondition failure = place_text(unit, text)) return failure;
  return end_last_record(unit);
}

TEST(OutputRecords, WithoutBufferingEachRecordIsOnTheDeviceAtOnce) {
  Pipe pipe;
  OutputUnit out(pipe.path());
  ASSERT_EQ(out.connection, kNoCondition);
  ASSERT_EQ(write_line(out.unit, "uno"), kNoCondition);
  EXPECT_EQ(pipe.drain(), " uno\r\n");
  ASSERT_EQ(write_line(out.unit, "due"), kNoCondition);
  EXPECT_EQ(pipe.drain(), " due\r\n");
}

TEST(OutputRecords, EachRecordIsOneWriteAndCollectedRecordsOneWriteTogether) {
  test::MessageChannel socket;
  for (bool buffered : {false, true}) {
    OutputUnit out("CON", buffered);
    ASSERT_EQ(out.connection, kNoCondition);
    OutputUnit::on_handle(out, socket.write_end());
    ASSERT_EQ(write_line(out.unit, "uno"), kNoCondition);
    ASSERT_EQ(write_line(out.unit, std::string(100, 'a')), kNoCondition);  // two records
    ASSERT_EQ(flush_collected_records(out.unit), kNoCondition);
    const std::string first = " uno\r\n", second = " " + std::string(79, 'a') + "\r\n",
                      third = " " + std::string(21, 'a') + "\r\n";
    using Writes = std::vector<std::string>;
    const Writes expected =
        buffered ? Writes{first + second + third} : Writes{first, second, third};
    EXPECT_EQ(socket.writes(), expected);
  }
}

// Collected records up to a last one whose characters end `left` bytes before the end of the
// 8192-byte buffer: it stays only while more than 268 bytes remain behind its characters
// (its CR LF is not counted); otherwise every record goes in one write.
TEST(OutputRecords, ARecordStaysCollectedOnlyWhileMoreThan268BytesRemainBehindIt) {
  const struct {
    std::size_t left;
    bool written;
  } cases[] = {{270, false}, {269, false}, {268, true}, {267, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    Pipe pipe;
    OutputUnit out(pipe.path(), /*buffered=*/true);
    ASSERT_EQ(out.connection, kNoCondition);
    // For 270 bytes left, the characters must end at 8192 - 270 = 7922. The loop places 315
    // records of 25 bytes, 7875 in all, and the last one fills the remaining 47 with its blank and
    // 46 letters.
    const std::size_t end = kOutputBufferSize - c.left;
    std::string all;
    while (end - all.size() > 65) {  // records of 25 bytes, leaving 41 to 65 for the last one
      ASSERT_EQ(write_line(out.unit, std::string(22, 'x')), kNoCondition);
      all += " " + std::string(22, 'x') + "\r\n";
    }
    // One byte less than the gap, for the blank that begins the record. At most 64 letters result,
    // so the text never splits into a second record.
    const std::string last(end - all.size() - 1, 'y');
    EXPECT_EQ(pipe.drain(), "");
    ASSERT_EQ(write_line(out.unit, last), kNoCondition);
    all += " " + last + "\r\n";
    EXPECT_EQ(pipe.drain(), c.written ? all : "");
    // The collected length does count the last CR LF: 7875 + 47 + 2 = 7924 when 270 bytes are
    // left.
    EXPECT_EQ(out.unit.output.collected_length, c.written ? 0u : all.size());
    if (!c.written) continue;
    // The buffer starts empty again.
    ASSERT_EQ(write_line(out.unit, "dopo"), kNoCondition);
    EXPECT_EQ(pipe.drain(), "");
    ASSERT_EQ(flush_collected_records(out.unit), kNoCondition);
    EXPECT_EQ(pipe.drain(), " dopo\r\n");
  }
}

TEST(OutputRecords, TheOwedLineEndFollowsTheCollectedRecords) {
  Pipe pipe;
  OutputUnit out(pipe.path(), /*buffered=*/true);
  ASSERT_EQ(write_line(out.unit, "prima"), kNoCondition);
  // The collected record must go out before the line end, which is a bare LF without CR.
  EXPECT_TRUE(write_owed_line_end(out.unit));
  EXPECT_EQ(pipe.drain(), " prima\r\n\n");
}

TEST(OutputRecords, FlushingInTheMiddleOfAStatementKeepsTheRecordBeingBuilt) {
  Pipe pipe;
  OutputUnit out(pipe.path(), /*buffered=*/true);
  ASSERT_EQ(write_line(out.unit, "uno"), kNoCondition);
  begin_record(out.unit);
  ASSERT_EQ(place_text(out.unit, "due"), kNoCondition);
  // Only the ended record is sent here. The open one, holding " due", must survive so that "tre"
  // can still join it.
  EXPECT_TRUE(write_owed_line_end(out.unit));
  EXPECT_EQ(pipe.drain(), " uno\r\n\n");
  ASSERT_EQ(place_text(out.unit, "tre"), kNoCondition);
  ASSERT_EQ(end_last_record(out.unit), kNoCondition);
  ASSERT_EQ(flush_collected_records(out.unit), kNoCondition);
  EXPECT_EQ(pipe.drain(), " duetre\r\n");
}

TEST(OutputRecords, AFileEndsWithThisRunsOutput) {
  std::string dir = jdtest::make_temporary_directory();
  for (bool buffered : {false, true}) {
    std::string path = test::path_in(dir, buffered ? "buffered.txt" : "direct.txt");
    jdtest::write_file(path, std::string(1000, '#'));
    {
      OutputUnit out(path, buffered);
      ASSERT_EQ(out.connection, kNoCondition);
      EXPECT_TRUE(out.unit.output.cut_after_first_record);
      ASSERT_EQ(write_line(out.unit, "uno"), kNoCondition);
      EXPECT_FALSE(out.unit.output.cut_after_first_record);
      ASSERT_EQ(write_line(out.unit, "due"), kNoCondition);
      ASSERT_EQ(flush_collected_records(out.unit), kNoCondition);
    }
    EXPECT_EQ(jdtest::read_file(path), " uno\r\n due\r\n") << path;
  }
}

TEST(OutputRecords, AFailedWriteKeepsTheSystemError) {
  test::RefusingDevice device;
  OutputUnit full(device.name());
  ASSERT_EQ(full.connection, kNoCondition);
  device.refuse();
  EXPECT_EQ(write_line(full.unit, "perso"), condition::kWriteError);
  EXPECT_EQ(full.unit.last_system_error, static_cast<std::uint32_t>(device.code()));
}

TEST(OutputRecords, CollectedRecordsThatFailToBeWrittenAreNotWrittenAgain) {
  test::RefusingDevice device;
  OutputUnit full(device.name(), /*buffered=*/true);
  ASSERT_EQ(full.connection, kNoCondition);
  device.refuse();
  const auto refused = static_cast<std::uint32_t>(device.code());
  ASSERT_EQ(write_line(full.unit, "raccolto"), kNoCondition);
  EXPECT_EQ(flush_collected_records(full.unit), condition::kWriteError);
  EXPECT_EQ(full.unit.last_system_error, refused);
  full.unit.last_system_error = 0;
  EXPECT_EQ(flush_collected_records(full.unit), kNoCondition);  // a report's closing finds none
  EXPECT_EQ(full.unit.last_system_error, 0u);
  EXPECT_FALSE(write_owed_line_end(full.unit));  // the LF alone fails too
  EXPECT_EQ(full.unit.last_system_error, refused);
}

}  // namespace
}  // namespace jd
