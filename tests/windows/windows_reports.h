// What the reports of jdconvert.exe look like: the lines of tests/e2e/report_runs.h, and the
// traceback table as the Windows program writes it (its own image is jdconvert.exe).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <regex>
#include <string>

#include "report_runs.h"
#include "support/run_program.h"
#include "windows_system.h"

namespace jdtest {

using report::kCorrelation;
using report::kEndOfInput;
using report::severe_line;
using report::unit_line;

// The exit status of a severe condition: its whole value.
constexpr int severe_status(int number) {
  return exit_status_of(0xC0000000u | static_cast<std::uint32_t>(number));
}

// A table: the header, 1 to 20 frame lines with "Unknown" in the Routine, Line and Source
// columns, and the correlation note. The first frame lies in the program's own image, where
// the report was made; the frame of an exception lies where the exception was raised, which
// may be a module of the system's (RaiseException), and the program's own frames follow.
inline ::testing::AssertionResult is_traceback_table(const std::string& text,
                                                     bool raised_in_the_system = false) {
  static const std::string frame = "  [0-9A-F]{8,16}  Unknown {10}     Unknown  Unknown\r\n";
  static const std::string header = "Image {14}PC {8}Routine {12}Line {8}Source {13}\r\n";
  static const std::string note = "\r\nIncrementally linked image--PC correlation disabled\\.\r\n";
  static const std::regex own(header + "jdconvert\\.exe {4}" + frame + "([^\r\n]{17}" + frame +
                              "){0,19}" + note);
  static const std::regex raised(header + "([^\r\n]{17}" + frame + "){0,19}jdconvert\\.exe {4}" +
                                 frame + "([^\r\n]{17}" + frame + "){0,19}" + note);
  if (std::regex_match(text, raised_in_the_system ? raised : own)) {
    // At most 20 frames in all.
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (lines <= 23) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "not a traceback table:\n" << text;
}

// `err` is `lines` followed by a traceback table.
inline ::testing::AssertionResult is_report(const std::string& err, const std::string& lines,
                                            bool raised_in_the_system = false) {
  if (err.compare(0, lines.size(), lines) != 0)
    return ::testing::AssertionFailure() << "does not begin with\n" << lines << "but is\n" << err;
  return is_traceback_table(err.substr(lines.size()), raised_in_the_system);
}

// The line the system's text for a code makes on the error stream: "forrtl: ", the text, and
// its line end as the text-mode stream writes it; a code the system has no text for is named
// by its number, without a line end.
inline std::string system_line(std::uint32_t code) {
  const std::string text = system_text(code);
  if (text.empty())
    return "forrtl: FormatMessage failed for sysmem message number " + std::to_string(code);
  return "forrtl: " + as_text_stream(text);
}

}  // namespace jdtest
