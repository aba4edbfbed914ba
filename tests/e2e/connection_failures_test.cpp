// Names that FOR_READ and FOR_PRINT give and that cannot be opened: the run ends with the
// condition of the system's answer, before the dialogue's first record for FOR_PRINT, at the
// year's prompt for FOR_READ. A row says where Windows answers otherwise. A device that is not
// there is a file that is not found, and nothing is created for it.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dialogue_transcript.h"
#include "report_runs.h"
#include "support/test_handles.h"

namespace jdtest {
namespace {

using jd::test::path_in;
using report::unit_line;

#if defined(_WIN32)
constexpr bool kOnWindows = true;

// Whether this machine has the device of a DOS name: one that opens, or whose open fails
// otherwise than as a file that is not there.
bool has_device(const char* dos_name, const char*) {
  const HANDLE h = CreateFileA(dos_name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return true;
  }
  return GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND;
}
#else
constexpr bool kOnWindows = false;

bool has_device(const char*, const char* posix_device) {
  return std::filesystem::exists(posix_device);
}
#endif

struct Answer {
  std::string lines;  // the report's lines before its traceback
  int condition;
};

TEST(ConnectionFailures, NamesThatCannotBeOpened) {
  const std::string folder = make_temporary_directory();
  std::string long_name = "x/";
  while (long_name.size() < 300) long_name += "x/";
  long_name += "f";
  const struct {
    const char* what;
    const char* variable;
    std::string value;  // in the run's working folder
    Answer answer;
    std::optional<Answer> on_windows = std::nullopt;  // where Windows answers otherwise
  } cases[] = {
      {"a missing folder for FOR_READ",
       "FOR_READ",
       path_in(folder, "missing/in.txt"),
       {unit_line(29, "file not found", -4, path_in(folder, "missing/in.txt")), 29}},
      {"a missing folder for FOR_PRINT",
       "FOR_PRINT",
       path_in(folder, "missing/out.txt"),
       {unit_line(29, "file not found", -1, path_in(folder, "missing/out.txt")), 29}},
      {"a missing folder for FOR_PRINT, relative, named by its full path",
       "FOR_PRINT",
       "missing/out.txt",
       {unit_line(29, "file not found", -1, path_in(folder, "missing/out.txt")), 29}},
      {"a folder for FOR_PRINT",
       "FOR_PRINT",
       folder,
       {"forrtl: Is a directory\r\r\n" + unit_line(30, "open failure", -1, folder), 30},
       Answer{unit_line(9, "permission to access file denied", -1, folder), 9}},
      {"a name of more than 256 characters",
       "FOR_PRINT",
       path_in(folder, long_name),
       {unit_line(43, "file name specification error", -1,
                  path_in(folder, long_name).substr(0, 256)),
        43}},
      {"a relative name of 300 characters, shown as given",
       "FOR_PRINT",
       long_name,
       {unit_line(43, "file name specification error", -1, long_name.substr(0, 256)), 43}},
      {"blanks alone: the empty name is not found",
       "FOR_PRINT",
       "   ",
       {unit_line(29, "file not found", -1, "\"Unknown\""), 29}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer& answer = kOnWindows && c.on_windows ? *c.on_windows : c.answer;
    RunOptions o;
    o.input = one_conversion().input();
    o.environment = {{c.variable, c.value}};
    o.working_directory = folder;
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(answer.condition));
    EXPECT_EQ(r.out, c.variable == std::string("FOR_READ")
                         ? banner_bytes() + record(std::string(says::kYear))
                         : "");
    EXPECT_TRUE(report::is_report(r.err, answer.lines));
  }
  EXPECT_FALSE(std::filesystem::exists(path_in(folder, "missing")));
}

// Run as root with no such device, an open that created files would leave them in /dev.
TEST(ConnectionFailures, AMissingDeviceIsAFileNotFoundAndNothingIsCreated) {
  const struct {
    const char* variable;
    const char* value;
    const char* device;        // its DOS name, as the report shows it
    const char* posix_device;  // the POSIX device that the name opens
    int unit;
  } cases[] = {
      {"FOR_PRINT", "PRN", "PRN", "/dev/lp0", -1},
      {"FOR_PRINT", "lpt3", "lpt3", "/dev/lp2", -1},
      {"FOR_PRINT", "lpt4", "lpt4", "/dev/lp3", -1},
      {"FOR_PRINT", "Com4.log", "Com4", "/dev/ttyS3", -1},
      {"FOR_READ", "LPT3", "LPT3", "/dev/lp2", -4},
      {"FOR_READ", "com3", "com3", "/dev/ttyS2", -4},
      {"FOR_READ", "COM3", "COM3", "/dev/ttyS2", -4},
  };
  std::vector<const char*> present;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    if (has_device(c.device, c.posix_device)) {
      present.push_back(c.device);
      continue;
    }
    RunOptions o;
    o.input = "2000\n";
    o.environment = {{c.variable, c.value}};
    o.working_directory = make_temporary_directory();
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_status, jd::test::severe_exit_status(29));
    EXPECT_TRUE(report::is_report(r.err, unit_line(29, "file not found", c.unit, c.device)));
    EXPECT_FALSE(has_device(c.device, c.posix_device)) << "created " << c.device;
  }
  if (present.size() == std::size(cases))
    GTEST_SKIP() << "this machine has every device of the table";
}

}  // namespace
}  // namespace jdtest
