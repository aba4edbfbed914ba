#include "console/connect_by_name.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "console/open_failure_condition.h"
#include "platform/files/file_io.h"
#include "support/run_program.h"
#include "support/test_handles.h"

namespace jd {
namespace {

namespace fs = std::filesystem;

// Every case runs in a fresh directory, so relative names create nothing elsewhere.
class ConnectByName : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    directory_ = fs::path(jdtest::make_temporary_directory());
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    // On Windows a read-only file cannot be removed: its folder then goes when the test
    // program ends (jdtest::make_temporary_directory).
    std::error_code kept;
    fs::remove_all(directory_, kept);
  }
  std::string in_directory(const std::string& name) const { return (directory_ / name).string(); }
  // The full path of a file's name in the directory: on Windows the system's, which makes a
  // device of some names that the run-time takes for files (LPT1.txt is \\.\LPT1).
  std::string full_path(const std::string& name) const {
#if defined(_WIN32)
    char full[MAX_PATH + 1];
    const DWORD length = ::GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : name;
#else
    return in_directory(name);
#endif
  }

  fs::path previous_;
  fs::path directory_;
};

void close_if_opened(const Connection& c) {
  if (c.opened_by_name) test::close_handle(c.handle);
}

struct StandardCase {
  std::string value;
  platform::StandardStream stream;
  std::string file_name;
};

TEST_F(ConnectByName, StandardDevicesUseTheStandardHandlesAndKeepTheNameAsGiven) {
  using enum platform::StandardStream;
  const StandardCase cases[] = {
      {"con", Output, "con"},
      {"CON", Output, "CON"},
      {"  CONOUT$  ", Output, "CONOUT$"},
      {"User", Output, "User"},
      {"ERR", Error, "ERR"},
      {"conin$", Input, "conin$"},
      {"con.txt", Output, "con"},                      // CON stays a device behind an extension
      {"ERR.", Error, "ERR"},                          // an empty extension is no extension
      {std::string("con\0\0  \0", 8), Output, "con"},  // trailing NULs and blanks go
  };
  for (const auto& c : cases) {
    Connection got = connect_by_name(c.value, platform::Direction::Output);
    EXPECT_EQ(got.handle, platform::standard_handle(c.stream)) << c.value;
    EXPECT_EQ(got.file_name, c.file_name) << c.value;
    EXPECT_FALSE(got.opened_by_name) << c.value;
    EXPECT_EQ(got.failure, kNoCondition) << c.value;
  }
}

TEST_F(ConnectByName, OnlySomeDevicesStayDevicesBehindAnExtension) {
  // A device is named without its extension; a file by its full path. Whether the device
  // itself opens depends on the machine, so only the name is compared.
  const struct {
    std::string value;
    bool device;
    std::string name;
  } cases[] = {
      {"nul.dat", true, "nul"},
      {"PRN.txt", true, "PRN"},
      {"aux.1", true, "aux"},
      {"Com4.log", true, "Com4"},
      {"err.log", false, "err.log"},
      {"USER.txt", false, "USER.txt"},
      {"line.txt", false, "line.txt"},
      {"LPT1.txt", false, "LPT1.txt"},
      {"conout$.x", false, "conout$.x"},
      {"CONIN$.x", false, "CONIN$.x"},
      {"con.txt.log", false, "con.txt.log"},
      {"COM5", false, "COM5"},
  };
  for (const auto& c : cases) {
    Connection got = connect_by_name(c.value, platform::Direction::Output);
    EXPECT_EQ(got.file_name, c.device ? c.name : full_path(c.name)) << c.value;
    close_if_opened(got);
  }
}

TEST_F(ConnectByName, NulOpensTheNullDeviceByName) {
  Connection got = connect_by_name(" Nul ", platform::Direction::Output);
  ASSERT_EQ(got.failure, kNoCondition);
  EXPECT_TRUE(got.opened_by_name);
  EXPECT_EQ(got.file_name, "Nul");
  EXPECT_TRUE(test::is_null_device(got.handle));
  close_if_opened(got);
}

TEST_F(ConnectByName, AFileIsCreatedAndNamedByItsFullPath) {
  Connection got = connect_by_name("  sub/../out.txt ", platform::Direction::Output);
  ASSERT_EQ(got.failure, kNoCondition);
  EXPECT_TRUE(got.opened_by_name);
  EXPECT_FALSE(got.read_only);
  EXPECT_EQ(got.file_name, in_directory("out.txt"));
  EXPECT_TRUE(fs::exists(directory_ / "out.txt"));
  EXPECT_TRUE(platform::write_all(got.handle, "x", 1).ok);  // opened for writing
  close_if_opened(got);
}

// kept_error is the system error expected in the connection, or 0 when the condition alone is
// reported; what labels the case in a failed check.
struct FailureCase {
  std::string what;
  std::string value;
  RuntimeCondition condition;
  int kept_error;
};

TEST_F(ConnectByName, FailedOpensGiveTheirConditionAndKeepOnlyUnknownCodes) {
  fs::create_directory(directory_ / "dir");
  std::string long_name;  // short components, so only the length can be wrong with it
  while (long_name.size() < 300) long_name += "d/";
  long_name += "f";
  const FailureCase cases[] = {
    {"missing directory", "missing/out.txt", condition::kFileNotFound, 0},
#if defined(_WIN32)
    // A folder cannot be opened as a file, not even for reading alone.
    {"a directory", "dir", condition::kPermissionDenied, 0},
#else
    {"a directory", "dir", condition::kOpenFailure, EISDIR},
#endif
    {"more than 256 characters", long_name, condition::kFileNameError, 0},
    {"empty value", "", condition::kFileNotFound, 0},
    {"blanks only", "    ", condition::kFileNotFound, 0},
  };
  for (const auto& c : cases) {
    Connection got = connect_by_name(c.value, platform::Direction::Output);
    EXPECT_EQ(got.failure, c.condition) << c.what;
    EXPECT_EQ(got.system_error, c.kept_error) << c.what;
    EXPECT_EQ(got.handle, platform::kNoHandle) << c.what;
    EXPECT_FALSE(got.opened_by_name) << c.what;
  }
  EXPECT_EQ(connect_by_name("missing/out.txt", platform::Direction::Output).file_name,
            test::path_in(directory_.string(), "missing/out.txt"));
  Connection too_long = connect_by_name(long_name, platform::Direction::Output);
  EXPECT_EQ(too_long.file_name.size(), 256u);
}

TEST_F(ConnectByName, AFileThatRefusesWritingIsOpenedReadOnly) {
  // Root writes any file a mode forbids; a read-only attribute file of the kernel refuses it.
  std::string name = in_directory("locked.txt");
  jdtest::write_file(name, "kept");
  fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#if !defined(_WIN32)
  if (geteuid() == 0) name = "/sys/devices/system/cpu/online";
#endif
  Connection got = connect_by_name(name, platform::Direction::Output);
  if (got.failure == kNoCondition && !got.read_only) {
    close_if_opened(got);
    GTEST_SKIP() << "no file here refuses writing";
  }
  ASSERT_EQ(got.failure, kNoCondition);
  EXPECT_TRUE(got.read_only);
  EXPECT_TRUE(got.opened_by_name);
  EXPECT_EQ(got.system_error, 0);
  close_if_opened(got);
}

// A process without a controlling terminal is made with POSIX's sessions.
#if !defined(_WIN32)
TEST(ConnectConsoleByName, WithoutATerminalTheConsoleIsNoSuchDevice) {
  EXPECT_EXIT(
      {
        setsid();  // a new session has no controlling terminal: /dev/tty answers ENXIO
        Connection got = connect_console_by_name("CONOUT$");
        bool ok = got.failure == condition::kNoSuchDevice && got.system_error == 0 &&
                  got.file_name == "CONOUT$" && got.handle == platform::kNoHandle;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

TEST(OpenFailureCondition, EachClassOfSystemErrorHasItsCondition) {
  const struct {
    int error;
    RuntimeCondition condition;
    bool keeps;
  } cases[] = {
#if defined(_WIN32)
    {ERROR_FILE_NOT_FOUND, condition::kFileNotFound, false},
    {ERROR_PATH_NOT_FOUND, condition::kFileNotFound, false},
    {ERROR_ACCESS_DENIED, condition::kPermissionDenied, false},
    {ERROR_WRITE_PROTECT, condition::kPermissionDenied, false},
    {ERROR_INVALID_DRIVE, condition::kNoSuchDevice, false},
    {ERROR_BAD_UNIT, condition::kNoSuchDevice, false},
    {ERROR_FILE_EXISTS, condition::kCannotOverwrite, false},
    {ERROR_ALREADY_EXISTS, condition::kCannotOverwrite, false},
    {ERROR_INVALID_NAME, condition::kFileNameError, false},
    {ERROR_BAD_PATHNAME, condition::kFileNameError, false},
    {ERROR_FILENAME_EXCED_RANGE, condition::kFileNameError, false},
    {ERROR_TOO_MANY_OPEN_FILES, condition::kOpenFailure, false},
    {ERROR_SHARING_VIOLATION, condition::kOpenFailure, true},
    {ERROR_GEN_FAILURE, condition::kOpenFailure, true},
    {ERROR_NOT_READY, condition::kOpenFailure, true},
#else
    {ENOENT, condition::kFileNotFound, false},
    {ENOTDIR, condition::kFileNotFound, false},
    {EACCES, condition::kPermissionDenied, false},
    {EPERM, condition::kPermissionDenied, false},
    {EROFS, condition::kPermissionDenied, false},
    {ENXIO, condition::kNoSuchDevice, false},
    {ENODEV, condition::kNoSuchDevice, false},
    {EEXIST, condition::kCannotOverwrite, false},
    {ENAMETOOLONG, condition::kFileNameError, false},
    {EINVAL, condition::kFileNameError, false},
    {ELOOP, condition::kFileNameError, false},
    {EMFILE, condition::kOpenFailure, false},
    {ENFILE, condition::kOpenFailure, false},
    {EISDIR, condition::kOpenFailure, true},
    {EIO, condition::kOpenFailure, true},
    {ETXTBSY, condition::kOpenFailure, true},
#endif
  };
  for (const auto& c : cases) {
    OpenFailure got = open_failure_condition(c.error);
    EXPECT_EQ(got.condition, c.condition) << c.error;
    EXPECT_EQ(got.keeps_system_error, c.keeps) << c.error;
  }
}

}  // namespace
}  // namespace jd
