/*
 * Checks what close_unit does with a unit's descriptor and with data still held in memory, using
 * real files, pipes and devices. Input units are filled in by hand and may borrow descriptor 0 for
 * the length of a test; output units come from the fixture and collect records before the close.
 * The tests look at the returned condition, the stored system error and the state of the
 * descriptor afterwards.
 */
#include "console/close_unit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/output_placement.h"
#include "output_fixture.h"
#include "support/run_program.h"

namespace jd {
namespace {

// F_GETFD changes nothing and fails when the descriptor is not open.
bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Puts `fd` in the place of the standard input for the life of the object.
class StandardInputFrom {
 public:
  // The duplicate keeps the original input reachable, since dup2 closes what descriptor 0 referred
  // to.
  explicit StandardInputFrom(int fd) : saved_(dup(0)) { dup2(fd, 0); }
  ~StandardInputFrom() {
    dup2(saved_, 0);
    close(saved_);
  }

 private:
  int saved_;
};

// Sets the fields directly, without connecting, so a test can claim any read-ahead count for any
// handle.
void as_input_unit(UnitBlock& unit, int handle, std::size_t read_ahead, bool opened_by_name) {
  unit.number = kDefaultInputUnit;
  unit.file_name = "CONIN$";
  unit.handle = handle;
  unit.opened_by_name = opened_by_name;
  unit.connected = true;
  unit.input.read_ahead_count = read_ahead;
}

TEST(CloseUnit, ReadAheadGoesBackIntoAStandardInputFile) {
  std::string path = jdtest::make_temporary_directory() + "/in.txt";
  jdtest::write_file(path, "2007\n1\n31\n");
  int fd = open(path.c_str(), O_RDONLY);
  StandardInputFrom redirected(fd);
  close(fd);
  // The file holds 5 + 2 + 3 = 10 bytes, so this is the position after reading it whole. With 5
  // bytes unread by the program, the close must move back to 10 - 5 = 5, the start of "1".
  ASSERT_EQ(lseek(0, 10, SEEK_SET), 10);
  UnitBlock unit;
  as_input_unit(unit, 0, 5, false);  // "1\n31\n" was read ahead
  EXPECT_EQ(close_unit(unit), kNoCondition);
  EXPECT_EQ(lseek(0, 0, SEEK_CUR), 5);
  EXPECT_TRUE(is_open(0));  // the standard input stays open
}

// A pipe cannot seek, so lseek gives ESPIPE. The unit without read-ahead closes normally on the
// same pipe, which shows that only bytes to give back cause the error.
TEST(CloseUnit, AStandardInputThatCannotMoveBackIsACloseError) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StandardInputFrom redirected(fds[0]);
  UnitBlock without;
  as_input_unit(without, 0, 0, false);
  EXPECT_EQ(close_unit(without), kNoCondition);
  UnitBlock with;
  as_input_unit(with, 0, 3, false);
  EXPECT_EQ(close_unit(with), condition::kCloseError);
  EXPECT_EQ(with.last_system_error, static_cast<std::uint32_t>(ESPIPE));
  close(fds[0]);
  close(fds[1]);
}

TEST(CloseUnit, AnInputUnitOpenedByNameDropsItsReadAheadAndIsClosed) {
  std::string path = jdtest::make_temporary_directory() + "/in.txt";
  jdtest::write_file(path, "1\n2\n");
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_EQ(lseek(fd, 4, SEEK_SET), 4);
  UnitBlock unit;
  as_input_unit(unit, fd, 2, true);
  EXPECT_EQ(close_unit(unit), kNoCondition);
  EXPECT_FALSE(is_open(fd));
}

// The record is still in memory before the close, hence the empty file. The close writes it with
// the leading blank and the CR LF.
TEST(CloseUnit, TheOutputUnitWritesItsCollectedRecordsAndClosesWhatItOpened) {
  std::string path = jdtest::make_temporary_directory() + "/out.txt";
  test::OutputUnit out(path, /*buffered=*/true);
  ASSERT_EQ(out.connection, kNoCondition);
  int handle = out.unit.handle;
  begin_record(out.unit);
  ASSERT_EQ(place_text(out.unit, "Arrivederci"), kNoCondition);
  ASSERT_EQ(end_last_record(out.unit), kNoCondition);
  EXPECT_EQ(jdtest::read_file(path), "");
  EXPECT_EQ(close_unit(out.unit), kNoCondition);
  EXPECT_EQ(jdtest::read_file(path), " Arrivederci\r\n");
  EXPECT_FALSE(is_open(handle));
}

TEST(CloseUnit, TheOutputUnitLeavesAStandardHandleOpen) {
  test::Pipe pipe;
  test::OutputUnit out("CON", /*buffered=*/true);
  ASSERT_EQ(out.connection, kNoCondition);
  test::OutputUnit::on_handle(out, pipe.write_end());
  begin_record(out.unit);
  ASSERT_EQ(end_last_record(out.unit), kNoCondition);
  EXPECT_EQ(close_unit(out.unit), kNoCondition);
  EXPECT_EQ(pipe.drain(), " \r\n");
  EXPECT_TRUE(is_open(pipe.write_end()));
}

// /dev/full can be opened but answers writes with ENOSPC. Ending the record succeeds because it is
// only collected; the error appears when the close writes it.
TEST(CloseUnit, CollectedRecordsThatCannotBeWrittenAreAWriteError) {
  test::OutputUnit out("/dev/full", /*buffered=*/true);
  ASSERT_EQ(out.connection, kNoCondition);
  begin_record(out.unit);
  ASSERT_EQ(end_last_record(out.unit), kNoCondition);
  EXPECT_EQ(close_unit(out.unit), condition::kWriteError);
  EXPECT_EQ(out.unit.last_system_error, static_cast<std::uint32_t>(ENOSPC));
}

}  // namespace
}  // namespace jd
