// The conditions of a failed write or connection, as the user sees them (the answers that end
// a run: report_answers_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "dialogue_transcript.h"
#include "report_runs.h"

namespace jdtest {
namespace {

using report::is_report;
using report::unit_line;

// A standard output that cannot be written: the system's text, then condition 38.
TEST(ReportConditions, WriteErrorOnTheStandardOutput) {
  const struct {
    const char* what;
    const char* script;  // "$0" is the program
    const char* system_text;
  } cases[] = {
      {"a pipe whose reader has gone",
       "d=$(mktemp -d) && mkfifo \"$d/p\" && exec 3<>\"$d/p\" 4>\"$d/p\" 3<&- && rm -r \"$d\" && "
       "exec \"$0\" >&4 4>&-",
       "forrtl: Broken pipe\r\r\n"},
      {"a full device", "exec \"$0\" >/dev/full", "forrtl: No space left on device\r\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = report::run_script(c.script, "", "2000\n");
    EXPECT_EQ(r.exit_status, 38);
    EXPECT_TRUE(
        is_report(r.err, c.system_text + unit_line(38, "error during write", -1, "CONOUT$")));
  }
}

// A name of exactly 255 or 256 characters (the longest a unit holds) is shown whole.
std::string missing_path_of(std::size_t length, const std::string& dir) {
  std::string path = dir + "/missing/";
  path += std::string(length - path.size(), 'f');
  return path;
}

TEST(ReportConditions, ConnectionByNameFails) {
  std::string dir = make_temporary_directory();
  std::string read_only = "/sys/kernel/notes";  // readable, never writable
  bool have_read_only = access(read_only.c_str(), R_OK) == 0 && open(read_only.c_str(), O_RDWR) < 0;
  std::string long_name = "x/";
  while (long_name.size() < 300) long_name += "x/";
  long_name += "f";
  const struct {
    const char* variable;
    std::string value;
    std::string lines;
    int status;
    bool applies;
  } cases[] = {
      {"FOR_READ", dir + "/missing/in.txt",
       unit_line(29, "file not found", -4, dir + "/missing/in.txt"), 29, true},
      {"FOR_READ", missing_path_of(255, dir),
       unit_line(29, "file not found", -4, missing_path_of(255, dir)), 29, true},
      {"FOR_PRINT", missing_path_of(256, dir),
       unit_line(29, "file not found", -1, missing_path_of(256, dir)), 29, true},
      {"FOR_READ", dir + "/" + long_name,
       unit_line(43, "file name specification error", -4, (dir + "/" + long_name).substr(0, 256)),
       43, true},
      {"FOR_PRINT", read_only, unit_line(47, "write to READONLY file", -1, read_only), 47,
       have_read_only},
  };
  for (const auto& c : cases) {
    if (!c.applies) continue;
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    RunResult r = report::run_with("2000\n1\n1\n12\n0\n0\nn\n", {{c.variable, c.value}});
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(is_report(r.err, c.lines));
  }
}

// Access refused both for reading and writing: condition 9. Only where such a file exists for
// this user.
TEST(ReportConditions, PermissionDenied) {
  const char* refused = "/proc/1/environ";
  if (open(refused, O_RDONLY) >= 0 || errno != EACCES)
    GTEST_SKIP() << refused << " is readable here";
  RunResult r = report::run_with("2000\n", {{"FOR_PRINT", refused}});
  EXPECT_EQ(r.exit_status, 9);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(is_report(r.err, unit_line(9, "permission to access file denied", -1, refused)));
}

}  // namespace
}  // namespace jdtest
