#include "console/output_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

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
  test::MessageSocket socket;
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

TEST(OutputRecords, BufferedRecordsStayWhileMoreThan268BytesRemainBehindThem) {
  // Records of 23 characters take 25 bytes: the 317th ends its characters at 7923,
  // 269 bytes before the end of the buffer, and stays; the 318th has no room left.
  Pipe pipe;
  OutputUnit out(pipe.path(), /*buffered=*/true);
  ASSERT_EQ(out.connection, kNoCondition);
  const std::string text(22, 'x');
  for (int i = 0; i < 317; ++i) ASSERT_EQ(write_line(out.unit, text), kNoCondition);
  EXPECT_EQ(pipe.drain(), "");
  EXPECT_EQ(out.unit.output.collected_length, 317u * 25u);
  ASSERT_EQ(write_line(out.unit, text), kNoCondition);
  std::string all;
  for (int i = 0; i < 318; ++i) all += " " + text + "\r\n";
  EXPECT_EQ(pipe.drain(), all);
  EXPECT_EQ(out.unit.output.collected_length, 0u);
  // The buffer starts empty again.
  ASSERT_EQ(write_line(out.unit, "dopo"), kNoCondition);
  EXPECT_EQ(pipe.drain(), "");
  ASSERT_EQ(flush_collected_records(out.unit), kNoCondition);
  EXPECT_EQ(pipe.drain(), " dopo\r\n");
}

TEST(OutputRecords, TheOwedLineEndFollowsTheCollectedRecords) {
  Pipe pipe;
  OutputUnit out(pipe.path(), /*buffered=*/true);
  ASSERT_EQ(write_line(out.unit, "prima"), kNoCondition);
  EXPECT_TRUE(write_owed_line_end(out.unit));
  EXPECT_EQ(pipe.drain(), " prima\r\n\n");
}

TEST(OutputRecords, FlushingInTheMiddleOfAStatementKeepsTheRecordBeingBuilt) {
  Pipe pipe;
  OutputUnit out(pipe.path(), /*buffered=*/true);
  ASSERT_EQ(write_line(out.unit, "uno"), kNoCondition);
  begin_record(out.unit);
  ASSERT_EQ(place_text(out.unit, "due"), kNoCondition);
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
    std::string path = dir + (buffered ? "/buffered.txt" : "/direct.txt");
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
  OutputUnit full("/dev/full");
  ASSERT_EQ(full.connection, kNoCondition);
  EXPECT_EQ(write_line(full.unit, "perso"), condition::kWriteError);
  EXPECT_EQ(full.unit.last_system_error, static_cast<std::uint32_t>(ENOSPC));
}

TEST(OutputRecords, CollectedRecordsThatFailToBeWrittenAreNotWrittenAgain) {
  OutputUnit full("/dev/full", /*buffered=*/true);
  ASSERT_EQ(full.connection, kNoCondition);
  ASSERT_EQ(write_line(full.unit, "raccolto"), kNoCondition);
  EXPECT_EQ(flush_collected_records(full.unit), condition::kWriteError);
  EXPECT_EQ(full.unit.last_system_error, static_cast<std::uint32_t>(ENOSPC));
  full.unit.last_system_error = 0;
  EXPECT_EQ(flush_collected_records(full.unit), kNoCondition);  // a report's closing finds none
  EXPECT_EQ(full.unit.last_system_error, 0u);
  EXPECT_FALSE(write_owed_line_end(full.unit));  // the LF alone fails too
  EXPECT_EQ(full.unit.last_system_error, static_cast<std::uint32_t>(ENOSPC));
}

}  // namespace
}  // namespace jd
