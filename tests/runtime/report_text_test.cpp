/*
 * Checks how a report's text is laid out in memory, first in the bounded buffer and then in the
 * report built on top of it. The buffer tests use arrays of a few bytes to show which characters
 * survive when a text does not fit. The report tests pass in a memory source that can refuse
 * requests, and follow the fallback from the full buffer to one of the line's size and then to a
 * bare number. That source keeps its counters in statics, so with_failures has to reset them for
 * each report.
 */
#include "runtime/report_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/report_buffer.h"

namespace jd {
namespace {

// A small buffer shows what becomes of texts that do not fit.
TEST(ReportBuffer, TextThatDoesNotFitIsWrittenOverTheLastBytes) {
  // Room for 15 characters, as one byte is kept for the terminating zero.
  char data[16] = {};
  ReportBuffer buffer(data, sizeof data);
  buffer.append("0123456789");
  // 16 bytes less 10 characters less the zero leaves 5.
  EXPECT_EQ(buffer.free_space(), 5u);
  buffer.append("abcde");  // fits exactly, with its terminating zero
  EXPECT_EQ(buffer.text(), "0123456789abcde");
  EXPECT_EQ(buffer.free_space(), 0u);
  // The buffer is full, so the text is placed to end at the last usable byte: it starts at 15 - 2
  // = 13 and replaces "de".
  buffer.append("XY");
  EXPECT_EQ(buffer.text(), "0123456789abcXY");
  buffer.append_formatted("%d", 1234);
  EXPECT_EQ(buffer.text(), "0123456789a1234");
  EXPECT_EQ(data[15], '\0');
}

TEST(ReportBuffer, OverwrittenTextStaysContiguous) {
  char data[16] = {};
  ReportBuffer buffer(data, sizeof data);
  buffer.append("0123");
  // The start moves back to 16 - 1 - 13 = 2, so "23" is lost and no gap appears.
  buffer.append("abcdefghijklm");  // 13 characters: 4 + 13 + 1 > 16
  EXPECT_EQ(buffer.text(), "01abcdefghijklm");
}

TEST(ReportBuffer, TextLongerThanTheBufferIsCutToIt) {
  char data[8] = {};
  ReportBuffer buffer(data, sizeof data);
  buffer.append("ab");
  // Ten characters exceed the 7 usable ones: writing starts at 0, "ab" disappears and the tail
  // "789" is cut.
  buffer.append("0123456789");
  EXPECT_EQ(buffer.text(), "0123456");
  buffer.append_formatted("%s", "ABCDEFGHIJ");
  EXPECT_EQ(buffer.text(), "ABCDEFG");
}

TEST(ReportBuffer, AppendIfFitsWritesAllOrNothing) {
  char data[12] = {};
  ReportBuffer buffer(data, sizeof data);
  EXPECT_TRUE(buffer.append_formatted_if_fits("%s", "abcdef"));
  // 6 + 6 + 1 = 13 bytes exceed 12, so nothing changes; the five digits below need exactly 12 and
  // fit.
  EXPECT_FALSE(buffer.append_formatted_if_fits("%s", "ghijkl"));
  EXPECT_EQ(buffer.text(), "abcdef");
  EXPECT_TRUE(buffer.append_formatted_if_fits("%d", 12345));
  EXPECT_EQ(buffer.text(), "abcdef12345");
}

// Memory that fails the first `failures` requests and records what was asked for.
struct CountingMemory {
  // Static because obtain and release are passed as plain functions and have no object to keep
  // state in.
  static inline int failures = 0;
  static inline std::vector<std::size_t> requests;
  static inline int outstanding = 0;
  static char* obtain(std::size_t size) {
    // Recorded before the failure check, so refused requests are listed too.
    requests.push_back(size);
    if (failures > 0) {
      --failures;
      return nullptr;
    }
    ++outstanding;
    return new char[size]();
  }
  static void release(char* memory, std::size_t) {
    --outstanding;
    delete[] memory;
  }
  // Runs while the report's constructor arguments are evaluated, so the counters are fresh before
  // the first request.
  static ReportMemory with_failures(int n) {
    failures = n;
    requests.clear();
    outstanding = 0;
    return {obtain, release};
  }
};

const std::vector<ReportValue> kEndOfInput{-4, "CONIN$"};
const std::string kEndOfInputLine =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n";

TEST(ReportText, LineInTheZeroFilledReportBuffer) {
  {
    // The inner braces end the report's life, so its destructor has given the memory back before
    // outstanding is checked.
    ReportText report(0xC0000018, kEndOfInput, CountingMemory::with_failures(0));
    EXPECT_TRUE(report.takes_traceback());
    EXPECT_EQ(report.text(), kEndOfInputLine);
    EXPECT_EQ(report.buffer().capacity(), kReportBufferSize);
    EXPECT_EQ(report.buffer().free_space(), kReportBufferSize - kEndOfInputLine.size() - 1);
  }
  EXPECT_EQ(CountingMemory::requests, std::vector<std::size_t>{kReportBufferSize});
  EXPECT_EQ(CountingMemory::outstanding, 0);
}

TEST(ReportText, WithoutTheReportBufferTheLineGetsABufferOfItsSize) {
  {
    ReportText report(0xC0000018, kEndOfInput, CountingMemory::with_failures(1));
    EXPECT_FALSE(report.takes_traceback());
    EXPECT_EQ(report.text(), kEndOfInputLine);
  }
  // The refused full-size request comes first, then one for the line and its terminating zero.
  EXPECT_EQ(CountingMemory::requests,
            (std::vector<std::size_t>{kReportBufferSize, kEndOfInputLine.size() + 1}));
  EXPECT_EQ(CountingMemory::outstanding, 0);
}

TEST(ReportText, WithNoMemoryAtAllTheTextIsTheBareNumber) {
  // Both requests fail, so severity, message and values are all dropped. 0xFFFF is shown as a
  // signed 16-bit number, hence -1.
  const std::pair<RuntimeCondition, const char*> cases[] = {
      {0xC0000018, "24"}, {0x800000C8, "200"}, {0xC000FFFF, "-1"}};
  for (const auto& [value, text] : cases) {
    ReportText report(value, kEndOfInput, CountingMemory::with_failures(2));
    EXPECT_FALSE(report.takes_traceback());
    EXPECT_EQ(report.text(), text);
  }
}

// A line longer than the report buffer keeps the whole line and the usual room behind it.
TEST(ReportText, LineLongerThanTheReportBuffer) {
  std::string name(kReportBufferSize + 100, 'n');
  std::vector<ReportValue> values{-1, name};
  ReportText report(0xC000002B, values, CountingMemory::with_failures(0));
  std::string line =
      "forrtl: severe (43): file name specification error, unit -1, file " + name + "\r\n";
  EXPECT_TRUE(report.takes_traceback());
  EXPECT_EQ(report.text(), line);
  // The capacity has grown by the line's length, so a traceback has as much room as an empty
  // report buffer would offer.
  EXPECT_EQ(report.buffer().free_space(), kReportBufferSize - 1);
}

// The thread's reserved buffer serves one report at a time: a report begun while another is
// built (a fault inside a report), or a line longer than the buffer, takes pages of its own,
// and each text stays intact.
TEST(ReportText, ASecondReportOrAnOverlongLineTakesMemoryOfItsOwn) {
  // The name alone is as long as the buffer, so the line around it cannot fit.
  const std::string long_name(kReportBufferSize, 'n');
  const std::vector<ReportValue> long_values{-1, long_name};
  const std::vector<ReportValue> other{-1, "CONOUT$"};
  for (int round = 0; round < 2; ++round) {  // the reserved buffer is free again after each
    // No memory source is given here, so this report takes the thread's reserved buffer and holds
    // it while the next two are built.
    ReportText first(0xC0000018, kEndOfInput);
    ReportText second(0xC0000026, other);
    ReportText longest(0xC000002B, long_values);
    EXPECT_TRUE(first.takes_traceback() && second.takes_traceback() && longest.takes_traceback());
    EXPECT_EQ(first.text(), kEndOfInputLine);
    EXPECT_EQ(second.text(), "forrtl: severe (38): error during write, unit -1, file CONOUT$\r\n");
    EXPECT_EQ(longest.text(), "forrtl: severe (43): file name specification error, unit -1, file " +
                                  long_name + "\r\n");
    EXPECT_NE(first.text().data(), second.text().data());
  }
}

TEST(ReportText, ReleaseGivesTheMemoryBack) {
  ReportText report(0xC0000018, kEndOfInput, CountingMemory::with_failures(0));
  // Gives the memory back before the destructor runs; the text is empty from then on.
  report.release();
  EXPECT_EQ(CountingMemory::outstanding, 0);
  EXPECT_EQ(report.text(), "");
}

}  // namespace
}  // namespace jd
