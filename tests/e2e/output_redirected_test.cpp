// The standard output as a shell redirects it, and POSIX's devices and files that cannot
// take the dialogue (the connections of both systems: output_connection_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "output_runs.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

using output::kWholeRun;
using output::run_redirected;
using output::run_with;
using output::starts_with;

class OutputRedirected : public output::ConsoleBytes {};

// Opened for reading and writing (1<>) without truncation, the file still ends with this run's
// output.
TEST_F(OutputRedirected, AFileOpenedForReadingAndWritingEndsWithThisRun) {
  std::string path = make_temporary_directory() + "/stdout.txt";
  write_file(path, std::string(20000, '#'));
  RunResult r = run_redirected("1<>", path);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(path), console_.out);
}

// Appended to (>>), the file keeps what it held and gets the run's output after it, whether
// the records go at once or are collected first: the end of a file that is appended to is
// where the run's first record goes, whatever its position said before that record.
TEST_F(OutputRedirected, AnAppendedFileKeepsWhatItHeld) {
  const std::string earlier(20000, '#');
  for (const char* buffered : {"no", "yes"}) {
    SCOPED_TRACE(std::string("FORT_BUFFERED=") + buffered);
    std::string path = make_temporary_directory() + "/stdout.txt";
    write_file(path, earlier);
    RunResult r = run_redirected(">>", path, {{"FORT_BUFFERED", buffered}});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(read_file(path) == earlier + console_.out) << read_file(path).size() << " bytes";
  }
}

// A file that cannot be made shorter (sealed against it) takes the first record, then the
// cut behind it fails: condition 38 with the system's text, and the old bytes stay.
TEST_F(OutputRedirected, AFileThatCannotBeCutEndsTheRunAtTheFirstRecord) {
  const int sealed = memfd_create("sealed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  ASSERT_GE(sealed, 0);
  const std::string old(20000, '#');
  ASSERT_EQ(write(sealed, old.data(), old.size()), static_cast<ssize_t>(old.size()));
  ASSERT_EQ(fcntl(sealed, F_ADD_SEALS, F_SEAL_SHRINK), 0);
  RunResult r =
      run_redirected("1<>", "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(sealed));
  EXPECT_EQ(r.exit_status, 38);
  EXPECT_TRUE(starts_with(r.err,
                          "forrtl: Operation not permitted\r\r\n"
                          "forrtl: severe (38): error during write, unit -1, file CONOUT$\r\r\n"))
      << r.err;
  const std::size_t first_record = console_.out.find('\n') + 1;
  std::string now(old.size(), '\0');
  ASSERT_EQ(pread(sealed, now.data(), now.size(), 0), static_cast<ssize_t>(old.size()));
  EXPECT_EQ(now, console_.out.substr(0, first_record) + old.substr(first_record));
  close(sealed);
}

TEST_F(OutputRedirected, AFailingWriteIsConditionThirtyEightNamingTheUnitsFile) {
  const struct {
    const char* for_print;  // nullptr: not set
    std::string file;
  } cases[] = {{nullptr, "CONOUT$"}, {"con", "con"}};
  for (const auto& c : cases) {
    std::map<std::string, std::string> env;
    if (c.for_print) env["FOR_PRINT"] = c.for_print;
    RunResult r = run_redirected(">", "/dev/full", env);
    EXPECT_EQ(r.exit_status, 38) << c.file;
    EXPECT_TRUE(starts_with(r.err,
                            "forrtl: No space left on device\r\r\n"
                            "forrtl: severe (38): error during write, unit -1, file " +
                                c.file + "\r\r\n"))
        << r.err;
  }
}

}  // namespace
}  // namespace jdtest
