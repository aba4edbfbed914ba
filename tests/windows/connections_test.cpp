// The files and devices that FOR_READ and FOR_PRINT name: the unit's file name is a file's
// full path, or the device's name without its extension; a name that cannot be opened ends the
// run with the condition of the system's answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "dialogue_transcript.h"
#include "support/test_handles.h"
#include "windows_reports.h"

namespace jdtest {
namespace {

const char* const kWholeRun = "2000\n1\n1\n12\n0\n0\nn\n";

RunResult run_with(std::map<std::string, std::string> environment,
                   const std::string& input = kWholeRun,
                   const std::string& working_directory = {}) {
  RunOptions r;
  r.input = input;
  r.environment = std::move(environment);
  r.working_directory = working_directory;
  return run_program(r);
}

// What the console shows of a whole run, and of a run that ends at the year prompt.
const std::string& console() {
  static const std::string out = jdtest::one_conversion().output();
  return out;
}
std::string up_to_the_year() { return banner_bytes() + record(std::string(says::kYear)); }

// True when the system refuses to open this file for writing.
bool refused_for_writing(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  CloseHandle(h);
  return false;
}

bool opens_for_reading(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// The code the system gives for a read of a pipe's writing end, or a write of its reading end.
DWORD code_of_the_wrong_end(bool reading) {
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) return 0;
  char byte = 'x';
  DWORD n = 0;
  SetLastError(0);
  BOOL done = reading ? ReadFile(w, &byte, 1, &n, nullptr) : WriteFile(r, &byte, 1, &n, nullptr);
  DWORD code = done ? 0 : GetLastError();
  CloseHandle(r);
  CloseHandle(w);
  return code;
}

// A name without its folder is made a full path from the working folder; a file that is not
// there is created empty, and its end is the first read's.
TEST(WindowsConnections, AMissingFileForReadIsCreatedAndNamedByItsFullPath) {
  const std::string folder = make_temporary_directory();
  const RunResult r = run_with({{"FOR_READ", "risposte.txt"}}, kWholeRun, folder);
  EXPECT_EQ(r.exit_status, exit_status_of(0xC0000018u));
  EXPECT_EQ(r.out, up_to_the_year());
  EXPECT_TRUE(is_report(r.err, unit_line(24, "end-of-file during read", -4,
                                         jd::test::path_in(folder, "risposte.txt"))));
  EXPECT_TRUE(std::filesystem::exists(jd::test::path_in(folder, "risposte.txt")));
  EXPECT_EQ(read_file(jd::test::path_in(folder, "risposte.txt")), "");
}

// A read-only file can still be read: the second open asks for reading alone.
TEST(WindowsConnections, AReadOnlyFileForRead) {
  const std::string folder = make_temporary_directory();
  const std::string path = jd::test::path_in(folder, "risposte.txt");
  write_file(path, kWholeRun);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  const RunResult r = run_with({{"FOR_READ", path}}, "");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, console());
}

TEST(WindowsConnections, DevicesForRead) {
  // The standard input by name: its pipe ends as the unnamed one does.
  const RunResult conin = run_with({{"FOR_READ", "CONIN$"}}, "2000\n");
  EXPECT_EQ(conin.exit_status, exit_status_of(0xC0000018u));
  EXPECT_EQ(conin.out, up_to_the_year() + record(std::string(says::kMonth)));
  EXPECT_TRUE(is_report(conin.err, system_line(ERROR_BROKEN_PIPE) +
                                       unit_line(24, "end-of-file during read", -4, "CONIN$")));

  // NUL gives nothing: the first read is the end.
  const RunResult nul = run_with({{"FOR_READ", "nul"}});
  EXPECT_EQ(nul.exit_status, exit_status_of(0xC0000018u));
  EXPECT_EQ(nul.out, up_to_the_year());
  EXPECT_TRUE(is_report(nul.err, unit_line(24, "end-of-file during read", -4, "nul")));

  // CON is the standard output's handle, here a pipe's writing end: the read fails.
  const RunResult con = run_with({{"FOR_READ", "CON"}});
  EXPECT_EQ(con.exit_status, severe_exit_status(39));
  EXPECT_EQ(con.out, up_to_the_year());
  EXPECT_TRUE(is_report(con.err, system_line(code_of_the_wrong_end(true)) +
                                     unit_line(39, "error during read", -4, "CON")));
}

// The standard input's handle for the dialogue, here a pipe's reading end: the first write
// fails.
TEST(WindowsConnections, ConinForPrintCannotBeWritten) {
  const RunResult r = run_with({{"FOR_PRINT", "CONIN$"}});
  EXPECT_EQ(r.exit_status, severe_exit_status(38));
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(is_report(r.err, system_line(code_of_the_wrong_end(false)) +
                                   unit_line(38, "error during write", -1, "CONIN$")));
}

// A read-only file opens for reading alone: the first write is refused before anything is
// written, and the report has no line of the system's (the open succeeded). Wine run by root
// opens a file with the read-only attribute for writing; a file of the machine under wine's
// drive Z: that nobody may write is refused all the same.
TEST(WindowsConnections, AReadOnlyFileForPrint) {
  const std::string folder = make_temporary_directory();
  const std::string marked = jd::test::path_in(folder, "sola-lettura.txt");
  write_file(marked, "older contents\r\n");
  ASSERT_TRUE(SetFileAttributesA(marked.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string path;
  for (const std::string& candidate : {marked, std::string("Z:\\sys\\kernel\\notes")})
    if (path.empty() && opens_for_reading(candidate) && refused_for_writing(candidate))
      path = candidate;
  if (path.empty())
    GTEST_SKIP() << "this system opens a read-only file for writing (as wine does for root)";
  SCOPED_TRACE(path);
  const std::string before = read_file(path);
  const RunResult r = run_with({{"FOR_PRINT", path}});
  EXPECT_EQ(r.exit_status, severe_exit_status(47));
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(is_report(r.err, unit_line(47, "write to READONLY file", -1, path)));
  EXPECT_EQ(read_file(path), before);
}

// A file that another holds without sharing: the system's text for the sharing violation,
// then condition 30 (an answer the table of conditions does not name).
TEST(WindowsConnections, AFileHeldByAnotherWithoutSharing) {
  const std::string folder = make_temporary_directory();
  const std::string path = jd::test::path_in(folder, "occupato.txt");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (const char* variable : {"FOR_PRINT", "FOR_READ"}) {
    SCOPED_TRACE(variable);
    const RunResult r = run_with({{variable, path}});
    const int unit = variable == std::string("FOR_READ") ? -4 : -1;
    EXPECT_EQ(r.exit_status, severe_exit_status(30));
    EXPECT_TRUE(is_report(
        r.err, system_line(ERROR_SHARING_VIOLATION) + unit_line(30, "open failure", unit, path)));
  }
  CloseHandle(held);
}

}  // namespace
}  // namespace jdtest
