#include "runtime/format_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jd {
namespace {

struct FormatCase {
  const char* templ;
  std::vector<ReportValue> values;
  const char* expected;
};

std::string formatted(std::string_view templ, const std::vector<ReportValue>& values) {
  std::size_t length = format_message(nullptr, 0, templ, values);
  std::string text(length + 1, '#');
  EXPECT_EQ(format_message(text.data(), text.size(), templ, values), length);
  EXPECT_EQ(text.back(), '\0');
  text.pop_back();
  return text;
}

// The four placeholders of the catalogue's templates ("%d", "%ld", "%lx", "%s"), as printf
// shows them with the report format's 32-bit numbers.
TEST(FormatMessage, TheCataloguePlaceholders) {
  const FormatCase cases[] = {
      {"end-of-file during read, unit %d, file %s\r\n",
       {-4, "CONIN$"},
       "end-of-file during read, unit -4, file CONIN$\r\n"},
      {"program aborting due to %s event\r\n",
       {"control-C"},
       "program aborting due to control-C event\r\n"},
      {"Program Exception - exception code = 0x%lx (%ld)\r\n",
       {0x1234, 0x1234},
       "Program Exception - exception code = 0x1234 (4660)\r\n"},
      {"%d|%ld|%lx", {0, 0, 0}, "0|0|0"},
      {"%d|%d", {std::int64_t{2147483647}, std::int64_t{-2147483648LL}}, "2147483647|-2147483648"},
      // Numbers have the width of the report format: 32 bits.
      {"%d %ld %lx",
       {std::int64_t{0x100000005LL}, std::int64_t{0x1FFFFFFFFLL}, -1},
       "5 -1 ffffffff"},
      {"%lx|%lx", {0xABCDEF, std::int64_t{0x80000000LL}}, "abcdef|80000000"},
      // A text is shown as it is, a "%" in it no placeholder.
      {"file %s, unit %d", {"a%d%s%%", -1}, "file a%d%s%%, unit -1"},
      {"[%s]", {""}, "[]"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(formatted(c.templ, c.values), c.expected) << c.templ;
}

// What no template of the catalogue holds is text, and takes no value; a placeholder without
// a value, or with a value of the other kind (which it uses up), stays as it is.
TEST(FormatMessage, EverythingElseStandsAsItIs) {
  const FormatCase cases[] = {
      {"%x %i %u %o %X %c %d", {7}, "%x %i %u %o %X %c 7"},
      {"%5d %-5s %.3s %05ld %#lx %+d %s", {"t"}, "%5d %-5s %.3s %05ld %#lx %+d t"},
      {"%lld %hd %hhd %lu %d", {9}, "%lld %hd %hhd %lu 9"},
      {"100%% sure %s", {"x"}, "100%% sure x"},
      {"%q %d", {3}, "%q 3"},
      {"trailing %", {1}, "trailing %"},
      {"trailing %l", {1}, "trailing %l"},
      {"unit %d, file %s", {-1}, "unit -1, file %s"},
      {"%s and %d", {5, "x"}, "%s and %d"},
      {"%lx then %s", {"x", "y"}, "%lx then y"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(formatted(c.templ, c.values), c.expected) << c.templ;
}

// A text longer than the buffer is stored cut, always terminated, and measured in full.
TEST(FormatMessage, CutToTheBufferButMeasuredWhole) {
  std::vector<ReportValue> values{-4, "CONIN$"};
  char small[10];
  std::size_t length = format_message(small, sizeof small, "unit %d, file %s", values);
  EXPECT_EQ(length, std::string("unit -4, file CONIN$").size());
  EXPECT_STREQ(small, "unit -4, ");
}

std::string report_line(RuntimeCondition value, const std::vector<ReportValue>& values) {
  std::size_t length = format_report_line(nullptr, 0, value, values);
  std::string text(length, '\0');
  format_report_line(text.data(), length + 1, value, values);
  return text;
}

TEST(ReportLine, PrefixNumberAndMessage) {
  struct LineCase {
    RuntimeCondition value;
    std::vector<ReportValue> values;
    const char* expected;
  };
  const LineCase cases[] = {
      {0xC000003B,
       {-4, "CONIN$"},
       "forrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\n"},
      {0xC0000026,
       {-1, "CONOUT$"},
       "forrtl: severe (38): error during write, unit -1, file CONOUT$\r\n"},
      {0x800000C8,
       {"control-BREAK"},
       "forrtl: error (200): program aborting due to control-BREAK event\r\n"},
      {0xC00000C9,
       {},
       "forrtl: severe (201): floating-point division flaw detected, please update the "
       "processor\r\n"},
      {0xC00000AC,
       {0x25, 0x25},
       "forrtl: severe (172): Program Exception - exception code = 0x25 (37)\r\n"},
      // Without values the template is the message as it stands, placeholders included.
      {0xC00000AC,
       {},
       "forrtl: severe (172): Program Exception - exception code = 0x%lx (%ld)\r\n"},
      {0xC0000018, {}, "forrtl: severe (24): end-of-file during read, unit %d, file %s\r\n"},
      // Values outside the catalogue: "Message not found" and an LF, with the severity's prefix.
      {0x00000005, {}, "forrtl (5): Message not found\n"},
      {0x40000006, {1, "x"}, "forrtl: info (6): Message not found\n"},
      {0x80000007, {}, "forrtl: error (7): Message not found\n"},
      {0xC0000008, {}, "forrtl: severe (8): Message not found\n"},
      // The number is bits 15-0 read as a signed 16-bit number.
      {0xC000FFFF, {}, "forrtl: severe (-1): Message not found\n"},
      {0xC0008000, {}, "forrtl: severe (-32768): Message not found\n"},
  };
  for (const LineCase& c : cases)
    EXPECT_EQ(report_line(c.value, c.values), c.expected) << std::hex << c.value;
}

// File names of any length are shown whole, also far beyond the 256 characters of a unit's
// name.
TEST(ReportLine, LongFileNamesShownWhole) {
  for (std::size_t size : {255u, 256u, 257u, 300u, 5000u, 20000u}) {
    std::string name = "/" + std::string(size - 1, 'n');
    std::string line = report_line(0xC000002B, {-1, name});
    EXPECT_EQ(line,
              "forrtl: severe (43): file name specification error, unit -1, file " + name + "\r\n")
        << size;
  }
}

}  // namespace
}  // namespace jd
