// Records of the default input unit: line ends, read-ahead, reading modes, the end of the
// input and failing reads.
#include "console/read_record.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "console/unit_table.h"
#include "input_fixture.h"
#include "platform/files/system_error.h"
#include "support/emulation.h"

namespace jd {
namespace {

using test::InputUnit;

// The values index kSourceNames, so a new source needs its name at the same place there.
enum class Source { FileByChunks, FileAsStandardInput, PipeByChunks, PipeAsStandardInput };

// In the order of Source, since the enum value is used as the index.
constexpr const char* kSourceNames[] = {"FileByChunks", "FileAsStandardInput", "PipeByChunks",
                                        "PipeAsStandardInput"};
// GoogleTest finds this overload by argument type and uses it in failure messages.
void PrintTo(Source source, std::ostream* os) { *os << kSourceNames[static_cast<int>(source)]; }

struct RecordsCase {
  const char* name;
  std::string input;
  std::vector<std::string> records;  // then the end of the file
  // For Windows, where a pipe's end is a failed read: the last record has no LF after it; a
  // record of control-Z ends the input before the pipe's end is met.
  bool last_without_lf = false;
  bool ended_by_control_z = false;
};
// Prints the input quoted and escaped, so that CR, LF and control characters can be told apart.
void PrintTo(const RecordsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.input); }

// Each input runs with each source: 4 sources and 10 inputs make 40 tests, and the expected
// records do not depend on the source.
class Records : public ::testing::TestWithParam<std::tuple<Source, RecordsCase>> {};

TEST_P(Records, EndAtLfWithoutOneCrAndStopAtTheEndOfTheFile) {
  const auto& [source, c] = GetParam();
  const bool as_file = source == Source::FileByChunks || source == Source::FileAsStandardInput;
  const bool as_standard_input =
      source == Source::FileAsStandardInput || source == Source::PipeAsStandardInput;
  auto unit = test::input_unit(as_file ? test::file_holding(c.input) : test::pipe_holding(c.input),
                               as_standard_input);
  InputUnit& in = *unit;

  std::vector<std::string> records = c.records;
  RuntimeCondition end = condition::kEndOfFile;
#if defined(_WIN32)
  // The read after a pipe's last byte fails with ERROR_BROKEN_PIPE: the end of the file of the
  // standard input, with the bytes of a line not yet ended; a failed read of any other pipe.
  if (source == Source::PipeAsStandardInput && c.last_without_lf) records.pop_back();
  if (source == Source::PipeByChunks && !c.ended_by_control_z) end = condition::kReadError;
#endif
  for (const std::string& record : records) {
    ASSERT_EQ(read_record(in.unit), kNoCondition) << "before " << ::testing::PrintToString(record);
    EXPECT_EQ(in.record(), record);
    EXPECT_EQ(in.unit.input.position, in.unit.input.record_start);
  }
  EXPECT_EQ(read_record(in.unit), end);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOfReading, Records,
    ::testing::Combine(
        ::testing::Values(Source::FileByChunks, Source::FileAsStandardInput, Source::PipeByChunks,
                          Source::PipeAsStandardInput),
        ::testing::Values(
            RecordsCase{"cr_lf_and_lf", "12\r\n34\n", {"12", "34"}},
            RecordsCase{"two_crs", "12\r\r\n", {"12\r"}},            // one CR only is dropped
            RecordsCase{"lone_cr", "12\r34\r\n", {"12\r34"}},        // an ordinary byte
            RecordsCase{"last_without_lf", "last", {"last"}, true},  // a record
            RecordsCase{"last_with_cr_only", "a\r\nlast\r", {"a", "last"}, true},
            RecordsCase{"empty_lines", "\n\r\n\n", {"", "", ""}},
            RecordsCase{"control_z_in_lines", "12\x1A\r\n\x1A\x1A\n", {"12\x1A", "\x1A\x1A"}},
            RecordsCase{"control_z_alone_ends", "12\r\n\x1A\r\n34\r\n", {"12"}, false, true},
            RecordsCase{"control_z_at_the_end", "12\n\x1A", {"12"}, false, true},
            RecordsCase{"empty_input", "", {}})),
    [](const auto& info) {
      return std::string(kSourceNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
             std::get<1>(info.param).name;
    });

TEST(ReadRecord, LinesThatOneReadDeliveredServeTheFollowingRecords) {
  // Any further read of the pipe would fail at once: the records must come from the read-ahead.
  test::Handle writer = platform::kNoHandle;
  InputUnit in(test::pipe_that_would_wait("12\r\n34\r\n5", &writer));
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(in.record(), "12");
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(in.record(), "34");
  // The short read's last line got its LF at once, so it is a record too.
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(in.record(), "5");
  EXPECT_EQ(read_record(in.unit), condition::kReadError);
  EXPECT_EQ(in.unit.last_system_error, static_cast<std::uint32_t>(test::would_wait_code()));
  test::close_handle(writer);
}

// Short records' line ends are looked for in place, longer ones' further on with memchr:
// every length around that boundary comes out whole from one buffer's read-ahead.
TEST(ReadRecord, RecordsOfEveryLengthComeFromTheReadAhead) {
  std::string bytes;
  for (std::size_t n = 0; n <= 40; ++n)
    bytes += std::string(n, static_cast<char>('a' + n % 26)) + "\n";
  InputUnit in(test::file_holding(bytes + "end"));
  for (std::size_t n = 0; n <= 40; ++n) {
    ASSERT_EQ(read_record(in.unit), kNoCondition) << n;
    EXPECT_EQ(in.record(), std::string(n, static_cast<char>('a' + n % 26))) << n;
  }
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(in.record(), "end");
}

TEST(ReadRecord, RedirectedStandardInputIsReadOneByteAtATimeAndNoFurther) {
  InputUnit in(test::file_holding("12\r\n34\r\n"), test::kOnStandardInput);
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(test::position_of(in.unit.handle), 4) << "bytes beyond the record's LF were taken";
  EXPECT_EQ(in.unit.input.read_ahead_count, 0u);
}

TEST(ReadRecord, AFileOtherThanStandardInputIsReadByWholeBuffers) {
  InputUnit in(test::file_holding("12\r\n34\r\n"));
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(test::position_of(in.unit.handle), 8);
  EXPECT_EQ(in.unit.input.read_ahead_count, 4u);
}

TEST(ReadRecord, TheBufferDoublesForALongRecordAndKeepsItsSize) {
  for (bool as_standard_input : {false, true}) {
    auto unit = test::input_unit(
        test::file_holding(std::string(10000, ' ') + "5\r\n" + std::string(20000, 'x') + "\n7\n"),
        as_standard_input);
    InputUnit& in = *unit;
    ASSERT_EQ(read_record(in.unit), kNoCondition);
    EXPECT_EQ(in.record(), std::string(10000, ' ') + "5");
    // The first line has 10003 bytes with its CR LF, so the buffer grows once, from 8192 to 16384.
    // The second line has 20001 bytes and needs the step to 32768.
    EXPECT_EQ(in.unit.input.record.size(), 16384u);
    ASSERT_EQ(read_record(in.unit), kNoCondition);
    EXPECT_EQ(in.record(), std::string(20000, 'x'));
    EXPECT_EQ(in.unit.input.record.size(), 32768u);
    ASSERT_EQ(read_record(in.unit), kNoCondition);
    EXPECT_EQ(in.record(), "7");
    EXPECT_EQ(in.unit.input.record.size(), 32768u) << "the buffer never shrinks";
  }
}

TEST(ReadRecord, AFullBufferOfALastLineWithoutLfIsStillARecord) {
  // 8192 bytes fill the buffer exactly; the next read gives 0 bytes.
  InputUnit in(test::file_holding("1\n" + std::string(8190, 'x')));
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(in.record(), std::string(8190, 'x'));
  EXPECT_EQ(read_record(in.unit), condition::kEndOfFile);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
// Reads one record where the process may use no more than 256 MiB of address space.
[[noreturn]] void read_with_little_memory(int fd) {
  InputUnit in(fd);
  const rlim_t bytes = rlim_t{256} << 20;
  struct rlimit limit = {bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
  RuntimeCondition got = read_record(in.unit);
  _exit(condition_number(got));
}

TEST(ReadRecordDeathTest, ARecordBufferThatCannotGrowIsCondition22) {
  if (!jdtest::kAddressSpaceLimitsApply) GTEST_SKIP() << jdtest::kWhyNoAddressSpaceLimit;
  // A sparse file of 4 GiB without LF, read where the address space is limited.
  char name[] = "/tmp/jdconvert-long-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  ASSERT_EQ(ftruncate(fd, off_t{4} << 30), 0);
  EXPECT_EXIT(read_with_little_memory(fd), ::testing::ExitedWithCode(22), "");
  close(fd);
}
#endif

// On the standard input or on a FIFO that FOR_READ names alike: the writer has gone.
#if defined(_WIN32)
// On Windows the read fails with ERROR_BROKEN_PIPE instead: the end of the file of the
// standard input, read a byte at a time, where the last line without its LF goes with it; from
// any other pipe, read by chunks, the line is a record and the next read a failed one.
TEST(ReadRecord, AClosedPipeIsTheEndOfTheFileOfTheStandardInputOnly) {
  for (bool standard_input : {true, false}) {
    SCOPED_TRACE(standard_input ? "standard input" : "another pipe");
    auto unit = test::input_unit(test::pipe_holding("abc"), standard_input);
    InputUnit& in = *unit;
    if (standard_input) {
      EXPECT_EQ(read_record(in.unit), condition::kEndOfFile);
    } else {
      ASSERT_EQ(read_record(in.unit), kNoCondition);
      EXPECT_EQ(in.record(), "abc");
      EXPECT_EQ(in.unit.last_system_error, 0u) << "the last line is not a failure";
      EXPECT_EQ(read_record(in.unit), condition::kReadError);
    }
    EXPECT_EQ(in.unit.last_system_error, std::uint32_t{ERROR_BROKEN_PIPE});
  }
}
#else
TEST(ReadRecord, AClosedPipeIsTheEndOfTheFileWithTheBrokenPipeCode) {
  for (bool standard_input : {true, false}) {
    auto unit = test::input_unit(test::pipe_holding("abc"), standard_input);
    InputUnit& in = *unit;
    ASSERT_EQ(read_record(in.unit), kNoCondition);
    EXPECT_EQ(in.record(), "abc");
    EXPECT_EQ(in.unit.last_system_error, 0u) << "the last line is not a failure";
    EXPECT_EQ(read_record(in.unit), condition::kEndOfFile);
    EXPECT_EQ(in.unit.last_system_error, static_cast<std::uint32_t>(platform::broken_pipe_code()))
        << "standard input: " << standard_input;
  }
}
#endif

TEST(ReadRecord, AnEmptyFileOnStandardInputIsTheEndOfTheFileWithoutSystemError) {
  // The counterpart of the closed pipe: the first read also gives 0 bytes, but a disk file leaves
  // no code.
  InputUnit in(test::file_holding(""), test::kOnStandardInput);
  EXPECT_EQ(read_record(in.unit), condition::kEndOfFile);
  EXPECT_EQ(in.unit.last_system_error, 0u);
}

TEST(ReadRecord, ANullDeviceIsTheEndOfTheFileNotAHangUp) {
  InputUnit in(test::null_device_for_reading());
  EXPECT_EQ(read_record(in.unit), condition::kEndOfFile);
  EXPECT_EQ(in.unit.last_system_error, 0u);
}

#if defined(_WIN32)
// A handle opened for writing alone, and a folder's: each read is refused with its own code.
TEST(ReadRecord, AFailingReadIsCondition39WithTheSystemsCode) {
  char folder[MAX_PATH + 1];
  ASSERT_GT(::GetTempPathA(sizeof folder, folder), 0u);
  const struct {
    const char* what;
    HANDLE handle;
    DWORD error;
  } cases[] = {
      {"write only",
       ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr),
       ERROR_ACCESS_DENIED},
      {"a folder",
       ::CreateFileA(folder, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
       ERROR_INVALID_FUNCTION},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.handle, INVALID_HANDLE_VALUE) << c.what;
    InputUnit in(reinterpret_cast<test::Handle>(c.handle));
    EXPECT_EQ(read_record(in.unit), condition::kReadError) << c.what;
    EXPECT_EQ(in.unit.last_system_error, c.error) << c.what;
  }
}
#endif

// POSIX only from here: reads refused with POSIX's own codes, and terminals, which the tests
// make as pseudo-terminals.
#if !defined(_WIN32)
TEST(ReadRecord, AFailingReadIsCondition39WithTheSystemsCode) {
  struct Case {
    int fd;
    int error;
  };
  const Case cases[] = {{open("/", O_RDONLY | O_DIRECTORY), EISDIR},
                        {open("/dev/null", O_WRONLY), EBADF}};
  for (const Case& c : cases) {
    ASSERT_GE(c.fd, 0);
    InputUnit in(c.fd);
    EXPECT_EQ(read_record(in.unit), condition::kReadError);
    EXPECT_EQ(in.unit.last_system_error, static_cast<std::uint32_t>(c.error));
  }
}

// A pseudo-terminal: the test types on the master side, the unit reads the slave side.
class Terminal {
 public:
  Terminal() { openpty(&master_, &slave_, nullptr, nullptr, nullptr); }
  // Closes the master side only, because the slave side belongs to the InputUnit built on it.
  ~Terminal() {
    if (master_ >= 0) close(master_);
  }
  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
  }
  void hang_up() {
    close(master_);
    // Marks the side as closed, so the destructor does not close a descriptor number that may have
    // been reused.
    master_ = -1;
  }
  // Ends line-by-line delivery. In the terminal's normal mode one read gives at most one line,
  // which would hide whether the unit asks for a whole buffer.
  void raw() {
    struct termios t;
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
  }
  int slave() const { return slave_; }  // the unit owns it

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(ReadRecord, ATerminalOnStandardInputIsReadByWholeBuffers) {
  Terminal terminal;
  // Set before typing, so that no byte passes through the line mode.
  terminal.raw();
  terminal.type("12\n34\n");
  InputUnit in(terminal.slave(), test::kOnStandardInput);
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(in.record(), "12");
  // The 3 bytes are "34\n". A redirected file on the same descriptor would leave none, because it
  // is read byte by byte.
  EXPECT_EQ(in.unit.input.read_ahead_count, 3u);
}

TEST(ReadRecord, TheEndOfFileKeyOfATerminalIsTheEndOfTheFile) {
  Terminal terminal;
  // In line mode Ctrl-D on an empty line makes the read return 0 bytes, although the terminal is
  // still there.
  terminal.type("12\n\x04");
  InputUnit in(terminal.slave());
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(in.record(), "12");
  EXPECT_EQ(read_record(in.unit), condition::kEndOfFile);
  EXPECT_EQ(in.unit.last_system_error, 0u);
}

TEST(ReadRecord, AReadThatATerminalHangUpEndsIsAnAbortedRead) {
  Terminal terminal;
  InputUnit in(terminal.slave());
  terminal.hang_up();
  EXPECT_EQ(read_record(in.unit), condition::kReadError);
  // Linux gives the hung-up terminal's read 0 bytes here, and one that was waiting EIO.
  EXPECT_EQ(in.unit.last_system_error, static_cast<std::uint32_t>(EIO));
}

// The console output unit, owing a line end, on a pipe that the test reads.
class OwedLineEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Non-blocking, so that written() gives an empty string instead of waiting when nothing was
    // sent.
    ASSERT_EQ(pipe2(output_, O_NONBLOCK), 0);
    // The unit is filled in by hand in the shared table, where read_record has to find it; no
    // output statement runs.
    UnitBlock* out = obtain_unit(kDefaultOutputUnit);
    out->file_name = "CONOUT$";
    out->handle = output_[1];
    out->connected = true;
    out->owed_line_end = true;
  }
  void TearDown() override {
    // The table forgets the unit before its descriptor is closed, so no entry is left naming a
    // closed handle.
    forget_all_units();
    close(output_[0]);
    close(output_[1]);
  }
  std::string written() {
    char bytes[16];
    ssize_t n = read(output_[0], bytes, sizeof bytes);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
  }
  int output_[2] = {-1, -1};
};

TEST_F(OwedLineEnd, IsWrittenBeforeAReadOfTheConsole) {
  Terminal terminal;
  terminal.type("12\n");
  // The console's name in lower case counts too. Together with a real terminal it makes the input
  // the console.
  InputUnit in(terminal.slave(), "conin$");
  ASSERT_EQ(read_record(in.unit), kNoCondition);
  EXPECT_EQ(written(), "\n");
  EXPECT_FALSE(find_unit(kDefaultOutputUnit)->owed_line_end);
}

TEST_F(OwedLineEnd, StaysOwedWhenTheInputIsNotTheConsole) {
  Terminal terminal;
  terminal.type("12\n");
  InputUnit on_terminal(terminal.slave(), "/dev/tty");  // a terminal, by another name
  ASSERT_EQ(read_record(on_terminal.unit), kNoCondition);
  InputUnit redirected(test::file_holding("12\n"));  // the console's name, from a file
  ASSERT_EQ(read_record(redirected.unit), kNoCondition);
  EXPECT_EQ(written(), "");
  EXPECT_TRUE(find_unit(kDefaultOutputUnit)->owed_line_end);
}
#endif

}  // namespace
}  // namespace jd
