// Where the dialogue goes: the standard output, or the file or device FOR_PRINT names (on
// POSIX's redirections and devices: output_redirected_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "output_runs.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

using output::kWholeRun;
using output::run_with;

class OutputConnection : public output::ConsoleBytes {};

// The name may hold blanks, and blanks around it are not part of it.
TEST_F(OutputConnection, AFileNamedByForPrintEndsWithExactlyTheConsoleBytes) {
  for (const char* name : {"dialogo.txt", "dialogo di prova.txt"}) {
    SCOPED_TRACE(name);
    std::string path = make_temporary_directory() + "/" + name;
    write_file(path, std::string(20000, '#'));  // older and longer contents
    RunResult r = run_with({{"FOR_PRINT", "  " + path + "  "}});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(path), console_.out);
  }
}

// The devices' names, with or without an extension and whatever their case: the standard
// output's, the standard error's, and the null device's, which swallows the dialogue.
TEST_F(OutputConnection, DevicesNamedByForPrint) {
  const struct {
    const char* name;
    bool to_output, to_error;
  } cases[] = {
      {"con", true, false},     {"CONOUT$", true, false},  {"con.txt", true, false},
      {"Con.txt", true, false}, {"user", true, false},     {"ERR", false, true},
      {"NUL", false, false},    {"nul.txt", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run_with({{"FOR_PRINT", c.name}});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, c.to_output ? console_.out : "");
    EXPECT_EQ(r.err, c.to_error ? console_.out : "");
  }
}

// A disk file as the standard output holds the console's bytes; one opened without being cut,
// which held more before, is cut after the first record all the same.
TEST_F(OutputConnection, AStandardOutputOnADiskFileGetsTheConsoleBytes) {
  for (const std::string& before : {std::string(), std::string(20000, '#')}) {
    SCOPED_TRACE(std::to_string(before.size()) + " bytes before");
    RunOptions o;
    o.input = kWholeRun;
    o.output_kind = Output::File;
    o.output_file_before = before;
    RunResult r = run_program(o);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, console_.out);
  }
}

}  // namespace
}  // namespace jdtest
