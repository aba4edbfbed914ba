// Runs of the program for the report tests, and what their error reports look like.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/test_handles.h"

namespace jdtest::report {

// As the error stream shows them: every LF became CR LF, so a report line ends in CR CR LF.
inline const std::string kHeader =
    "Image              PC        Routine            Line        Source             \r\n";
inline const std::string kCorrelation =
    "\r\nIncrementally linked image--PC correlation disabled.\r\n";

inline std::string severe_line(int number, std::string_view message) {
  return "forrtl: severe (" + std::to_string(number) + "): " + std::string(message) + "\r\r\n";
}

inline std::string unit_line(int number, std::string_view message, int unit,
                             std::string_view file) {
  return severe_line(number, std::string(message) + ", unit " + std::to_string(unit) + ", file " +
                                 std::string(file));
}

inline const std::string kEndOfInput = unit_line(24, "end-of-file during read", -4, "CONIN$");
// The system's line before the report of a read of a pipe whose writer has gone: EPIPE's text
// on POSIX, ERROR_BROKEN_PIPE's on Windows.
#if defined(_WIN32)
inline constexpr int kBrokenPipeCode = 109;
#else
inline constexpr int kBrokenPipeCode = EPIPE;
#endif
inline const std::string kBrokenPipe = jd::test::system_line(kBrokenPipeCode, "Broken pipe");

// The report line of a console event: "control-C", "control-BREAK" or "window-CLOSE".
inline std::string event_line(std::string_view name) {
  return "forrtl: error (200): program aborting due to " + std::string(name) + " event\r\r\n";
}

// The program's own image: its name, and its pattern in the traceback's first column of 17
// characters. An exception raised on purpose is raised, on Windows, in a module of the
// system's (RaiseException), whose frames come before the program's own.
#if defined(_WIN32)
inline constexpr const char* kImageName = "jdconvert.exe";
inline constexpr const char* kImageColumn = "jdconvert\\.exe {4}";
inline constexpr bool kRaisedInTheSystem = true;
#else
inline constexpr const char* kImageName = "jdconvert";
inline constexpr const char* kImageColumn = "jdconvert {8}";
inline constexpr bool kRaisedInTheSystem = false;
#endif

// A traceback table: the header, 1 to 20 frame lines with "Unknown" in the Routine, Line and
// Source columns, the first of them in the program's own image (or, `from_anywhere`, in any
// module: an exception that interrupted a system call, or was raised in a module of the
// system's), and the correlation note.
inline ::testing::AssertionResult is_traceback_table(const std::string& text,
                                                     bool from_anywhere = false) {
  static const std::string frame = "  [0-9A-F]{8,16}  Unknown {10}     Unknown  Unknown\r\n";
  static const std::string header = "Image {14}PC {8}Routine {12}Line {8}Source {13}\r\n";
  static const std::string note = "\r\nIncrementally linked image--PC correlation disabled\\.\r\n";
  static const std::regex table(header + kImageColumn + frame + "([^\r\n]{17}" + frame + "){0,19}" +
                                note);
  static const std::regex any_table(header + "([^\r\n]{17}" + frame + "){1,20}" + note);
  if (std::regex_match(text, from_anywhere ? any_table : table))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not a traceback table:\n" << text;
}

// `err` is `lines` followed by a traceback table.
inline ::testing::AssertionResult is_report(const std::string& err, const std::string& lines,
                                            bool from_anywhere = false) {
  if (err.compare(0, lines.size(), lines) != 0)
    return ::testing::AssertionFailure() << "does not begin with\n" << lines << "but is\n" << err;
  return is_traceback_table(err.substr(lines.size()), from_anywhere);
}

// One report as the error stream shows it: its lines (a system-message line, the report line),
// then, when it has one, its traceback table, whose first frame may lie in any module.
struct Report {
  std::string lines;
  bool traceback = true;
};

// `err` is these reports, one after the other, and nothing else.
inline ::testing::AssertionResult is_reports(const std::string& err,
                                             const std::vector<Report>& reports) {
  std::size_t at = 0;
  for (const Report& report : reports) {
    if (err.compare(at, report.lines.size(), report.lines) != 0)
      return ::testing::AssertionFailure() << "at " << at << " expected\n"
                                           << report.lines << "in\n"
                                           << err;
    at += report.lines.size();
    if (!report.traceback) continue;
    std::size_t end = err.find(kCorrelation, at);
    if (end == std::string::npos)
      return ::testing::AssertionFailure() << "no traceback in\n" << err;
    end += kCorrelation.size();
    if (auto table = is_traceback_table(err.substr(at, end - at), true); !table) return table;
    at = end;
  }
  if (at != err.size())
    return ::testing::AssertionFailure() << "more than the reports:\n" << err.substr(at);
  return ::testing::AssertionSuccess();
}

inline RunResult run_with(const std::string& input, std::map<std::string, std::string> environment,
                          Input input_kind = Input::File) {
  RunOptions o;
  o.input = input;
  o.input_kind = input_kind;
  o.environment = std::move(environment);
  return run_program(o);
}

#if !defined(_WIN32)
// The program started by a shell script, in which "$0" is the program and "$1" `argument`.
inline RunResult run_script(const std::string& script, const std::string& argument,
                            const std::string& input,
                            std::map<std::string, std::string> environment = {},
                            Input input_kind = Input::File) {
  RunOptions o;
  o.input = input;
  o.input_kind = input_kind;
  o.environment = std::move(environment);
  o.program = "/bin/sh";
  o.arguments = {"-c", script, JDCONVERT_PROGRAM, argument};
  return run_program(o);
}

// The program reading from a terminal in raw mode, on which `typed` was typed ahead before
// the program started: one read of the terminal then hands over several lines at once.
// Standard output and standard error go to pipes.
inline RunResult run_on_raw_terminal(const std::string& typed,
                                     std::map<std::string, std::string> environment = {}) {
  RunOptions o;
  o.input = typed;
  o.input_kind = Input::RawTerminal;
  o.environment = std::move(environment);
  return run_program(o);
}
#endif

}  // namespace jdtest::report
