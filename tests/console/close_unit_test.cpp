#include "console/close_unit.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <cerrno>
#include <string>

#include "console/output_placement.h"
#include "output_fixture.h"
#include "support/run_program.h"
#include "support/test_handles.h"

namespace jd {
namespace {

using test::is_open;

void as_input_unit(UnitBlock& unit, platform::Handle handle, std::size_t read_ahead,
                   bool opened_by_name) {
  unit.number = kDefaultInputUnit;
  unit.file_name = "CONIN$";
  unit.handle = handle;
  unit.opened_by_name = opened_by_name;
  unit.connected = true;
  unit.input.read_ahead_count = read_ahead;
}

TEST(CloseUnit, ReadAheadGoesBackIntoAStandardInputFile) {
  const test::Handle file = test::file_holding("2007\n1\n31\n");
  {
    test::AsStandardInput redirected(file);
    const test::Handle standard = redirected.handle();
    ASSERT_TRUE(test::set_position(standard, 10));
    UnitBlock unit;
    as_input_unit(unit, standard, 5, false);  // "1\n31\n" was read ahead
    EXPECT_EQ(close_unit(unit), kNoCondition);
    EXPECT_EQ(test::position_of(standard), 5);
    EXPECT_TRUE(is_open(standard));  // the standard input stays open
  }
  test::close_handle(file);
}

TEST(CloseUnit, AStandardInputThatCannotMoveBackIsACloseError) {
  test::Handle writer = platform::kNoHandle;
  const test::Handle pipe = test::pipe_that_would_wait("", &writer);
  {
    test::AsStandardInput redirected(pipe);
    UnitBlock without;
    as_input_unit(without, redirected.handle(), 0, false);
    EXPECT_EQ(close_unit(without), kNoCondition);
    UnitBlock with;
    as_input_unit(with, redirected.handle(), 3, false);
    EXPECT_EQ(close_unit(with), condition::kCloseError);
#if defined(_WIN32)
    // The code is the system's own for a pipe's position, which it has not.
    LARGE_INTEGER back;
    back.QuadPart = -3;
    ASSERT_FALSE(::SetFilePointerEx(reinterpret_cast<HANDLE>(pipe), back, nullptr, FILE_CURRENT));
    const int refused = static_cast<int>(::GetLastError());
    EXPECT_NE(refused, 0);
#else
    const int refused = ESPIPE;
#endif
    EXPECT_EQ(with.last_system_error, static_cast<std::uint32_t>(refused));
  }
  test::close_handle(pipe);
  test::close_handle(writer);
}

TEST(CloseUnit, AnInputUnitOpenedByNameDropsItsReadAheadAndIsClosed) {
  const test::Handle file = test::file_holding("1\n2\n");
  ASSERT_TRUE(test::set_position(file, 4));
  UnitBlock unit;
  as_input_unit(unit, file, 2, true);
  EXPECT_EQ(close_unit(unit), kNoCondition);
  EXPECT_FALSE(is_open(file));
}

TEST(CloseUnit, TheOutputUnitWritesItsCollectedRecordsAndClosesWhatItOpened) {
  std::string path = test::path_in(jdtest::make_temporary_directory(), "out.txt");
  test::OutputUnit out(path, /*buffered=*/true);
  ASSERT_EQ(out.connection, kNoCondition);
  const platform::Handle handle = out.unit.handle;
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

TEST(CloseUnit, CollectedRecordsThatCannotBeWrittenAreAWriteError) {
  test::RefusingDevice device;
  test::OutputUnit out(device.name(), /*buffered=*/true);
  ASSERT_EQ(out.connection, kNoCondition);
  device.refuse();
  begin_record(out.unit);
  ASSERT_EQ(end_last_record(out.unit), kNoCondition);
  EXPECT_EQ(close_unit(out.unit), condition::kWriteError);
  EXPECT_EQ(out.unit.last_system_error, static_cast<std::uint32_t>(device.code()));
}

}  // namespace
}  // namespace jd
