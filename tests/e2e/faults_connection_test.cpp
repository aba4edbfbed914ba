// Files that FOR_READ and FOR_PRINT name and that cannot be opened as asked: a directory,
// and files that an unprivileged user may not write or not open at all. The report names
// the file's full path; the records written before the failing statement are all there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dialogue_transcript.h"
#include "report_runs.h"

namespace jdtest {
namespace {

using report::is_report;
using report::unit_line;

const std::string kWholeRun = "2000\n1\n1\n12\n0\n0\nn\n";

// What the dialogue shows before its first answer is read.
std::string before_the_first_answer() { return Conversation().says(says::kYear).output(); }

Conversation whole_run() {
  Conversation c;
  c.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
  return c.another("n").closing();
}

// A directory cannot be opened for reading and writing: EISDIR is no error that the
// connection knows, so the system's text comes before the open failure.
TEST(FaultsConnection, ADirectoryIsAnOpenFailureAfterTheSystemsText) {
  const std::string dir = make_temporary_directory();
  const struct {
    const char* variable;
    int unit;
    std::string records_before;
  } cases[] = {
      {"FOR_READ", -4, before_the_first_answer()},
      {"FOR_PRINT", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    RunOptions o;
    o.input = kWholeRun;
    o.environment = {{c.variable, dir}};
    const RunResult r = run_program(o);
    EXPECT_EQ(r.exit_status, 30);
    EXPECT_EQ(r.out, c.records_before);
    EXPECT_TRUE(is_report(
        r.err, "forrtl: Is a directory\r\r\n" + unit_line(30, "open failure", c.unit, dir)));
  }
}

// Files that the user nobody may read but not write, or not open at all.
class FaultsUnprivileged : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!can_run_unprivileged()) GTEST_SKIP() << "no unprivileged user to run as";
    dir_ = make_temporary_directory();
    chmod(dir_.c_str(), 0755);
    write_file(dir_ + "/read_only.txt", kWholeRun);
    chmod((dir_ + "/read_only.txt").c_str(), 0444);
    write_file(dir_ + "/locked.txt", kWholeRun);
    chmod((dir_ + "/locked.txt").c_str(), 0);
    mkdir((dir_ + "/closed").c_str(), 0555);  // no new file can be made in it
  }

  RunResult run_as_nobody(const char* variable, const std::string& name) {
    RunOptions o;
    o.input = kWholeRun;
    o.environment = {{variable, name}};
    o.working_directory = dir_;
    o.unprivileged = true;
    return run_program(o);
  }

  std::string dir_;
};

TEST_F(FaultsUnprivileged, ForPrintOnAFileThatCannotBeWritten) {
  const struct {
    const char* name;
    int status;
    const char* message;
  } cases[] = {
      // The read-only retry succeeds, so nothing may be written and no system text is shown.
      {"read_only.txt", 47, "write to READONLY file"},
      {"locked.txt", 9, "permission to access file denied"},
      {"closed/new.txt", 9, "permission to access file denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_as_nobody("FOR_PRINT", c.name);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(is_report(r.err, unit_line(c.status, c.message, -1, dir_ + "/" + c.name)));
  }
  EXPECT_EQ(read_file(dir_ + "/read_only.txt"), kWholeRun);
}

TEST_F(FaultsUnprivileged, ForReadOnAFileThatCannotBeWritten) {
  // Read-only is all that reading needs: the whole dialogue.
  const RunResult read_only = run_as_nobody("FOR_READ", "read_only.txt");
  EXPECT_EQ(read_only.exit_status, 0) << read_only.err;
  EXPECT_EQ(read_only.out, whole_run().output());

  for (const char* name : {"locked.txt", "closed/new.txt"}) {
    SCOPED_TRACE(name);
    const RunResult r = run_as_nobody("FOR_READ", name);
    EXPECT_EQ(r.exit_status, 9);
    EXPECT_EQ(r.out, before_the_first_answer());
    EXPECT_TRUE(
        is_report(r.err, unit_line(9, "permission to access file denied", -4, dir_ + "/" + name)));
  }
}

}  // namespace
}  // namespace jdtest
