// Bad input, end to end: a read that fails, answers of every byte value, a line of 100 MB
// and a record buffer that cannot grow. After each fault: the exact report, the exit status,
// and every record written before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialogue_transcript.h"
#include "report_runs.h"
#include "support/emulation.h"

namespace jdtest {
namespace {

using report::is_report;
using report::kEndOfInput;
using report::unit_line;

TEST(FaultsInput, AReadThatFailsIsConditionThirtyNineAfterTheSystemsText) {
  Conversation reset;
  reset.ask(says::kYear, "2000").ask(says::kMonth, "1").says(says::kDay);
  RunOptions o;
  o.input = reset.input();
  o.input_kind = Input::ResetSocket;  // the day's read fails: the peer reset the connection
  const struct {
    const char* what;
    RunResult run;
    std::string records_before;
    const char* system_text;
  } cases[] = {
      {"a socket reset by its peer", run_program(o), reset.output(), "Connection reset by peer"},
      {"a directory as standard input",
       report::run_script("exec \"$0\" <\"$1\"", make_temporary_directory(), ""),
       Conversation().says(says::kYear).output(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run.exit_status, 39);
    EXPECT_EQ(c.run.out, c.records_before);
    EXPECT_TRUE(is_report(c.run.err, "forrtl: " + std::string(c.system_text) + "\r\r\n" +
                                         unit_line(39, "error during read", -4, "CONIN$")));
  }
}

// How a line holding one byte and then the end of the input ends the run.
enum class Ending {
  TakenThenEnd,  // the answer is a value: the next prompt, then the end of the input
  WaitsThenEnd,  // the answer needs more lines (blank, an open quote or parenthesis): the end
  Refused,       // condition 59
  Closes,        // the repeat answer is not s: the closing line and status 0
};

bool one_of(unsigned char b, std::string_view bytes) {
  return bytes.find(static_cast<char>(b)) != std::string_view::npos;
}

// A blank line (CR and LF included), control-Z, an open quote: the input ends before a value.
constexpr std::string_view kNeedMore = " \t\r\n\x1a'\"";

Ending year_answered_by(unsigned char b) {
  // Digits; a comma or a slash keeps the year's 0; the logical values give -1 and 0.
  if ((b >= '0' && b <= '9') || one_of(b, ",/TtFf")) return Ending::TakenThenEnd;
  if (one_of(b, kNeedMore) || b == '(') return Ending::WaitsThenEnd;  // ( opens a complex
  return Ending::Refused;
}

Ending repeat_answered_by(unsigned char b) {
  if (one_of(b, "s,/")) return Ending::TakenThenEnd;  // s, or the answer kept: another conversion
  if (one_of(b, kNeedMore)) return Ending::WaitsThenEnd;
  return Ending::Closes;
}

void expect_ending(const RunResult& r, Ending ending, Conversation before,
                   std::string_view next_prompt) {
  switch (ending) {
    case Ending::TakenThenEnd:
      EXPECT_EQ(r.exit_status, 24);
      EXPECT_EQ(r.out, before.says(next_prompt).output());
      EXPECT_TRUE(is_report(r.err, kEndOfInput));
      break;
    case Ending::WaitsThenEnd:
      EXPECT_EQ(r.exit_status, 24);
      EXPECT_EQ(r.out, before.output());
      EXPECT_TRUE(is_report(r.err, kEndOfInput));
      break;
    case Ending::Refused:
      EXPECT_EQ(r.exit_status, 59);
      EXPECT_EQ(r.out, before.output());
      EXPECT_TRUE(is_report(r.err, unit_line(59, "list-directed I/O syntax error", -4, "CONIN$")));
      break;
    case Ending::Closes:
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.out, before.closing().output());
      EXPECT_EQ(r.err, "");
      break;
  }
}

// From a file, whose end is the end of the input without a system text.
TEST(FaultsInput, AnswersOfEveryByteValue) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const std::string line(1, static_cast<char>(b));
    Conversation year;
    year.says(says::kYear);
    RunOptions o;
    o.input_kind = Input::File;
    o.input = line + "\n";
    expect_ending(run_program(o), year_answered_by(static_cast<unsigned char>(b)), year,
                  says::kMonth);

    Conversation repeat;
    repeat.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
    o.input = repeat.input() + line + "\n";
    repeat.says(says::kAnother);
    expect_ending(run_program(o), repeat_answered_by(static_cast<unsigned char>(b)), repeat,
                  says::kYear);
  }
}

// 100 MB of blanks before the year, from the file FOR_READ names: the record buffer doubles
// from 8192 bytes to 128 MiB and the run goes on as usual.
constexpr std::size_t kLongLine = 100u << 20;

std::string file_with_a_long_year_line(const std::string& rest) {
  const std::string path = make_temporary_directory() + "/answers.txt";
  write_file(path, std::string(kLongLine, ' ') + "2000\n" + rest);
  return path;
}

TEST(FaultsInput, ALineOf100MegabytesIsRead) {
  Conversation c;
  c.date("2000", "1", "1").time("12", "0", "0").result(field(3, "2451545.00000000", 5));
  c.another("n").closing();
  const std::string path = file_with_a_long_year_line("1\n1\n12\n0\n0\nn\n");
  RunOptions o;
  o.environment = {{"FOR_READ", path}};
  const RunResult r = run_program(o);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, c.output());
  std::printf("peak memory for a %zu-byte line: %ld kB\n", kLongLine, r.peak_memory_kb);
  RecordProperty("peak_memory_kb", std::to_string(r.peak_memory_kb));
  if (!memory_is_instrumented()) {
    EXPECT_LT(r.peak_memory_kb * 1024, 4 * static_cast<long>(kLongLine));
  }
}

TEST(FaultsInput, ARecordBufferThatCannotGrowIsConditionTwentyTwo) {
  if (memory_is_instrumented())
    GTEST_SKIP() << "an address-space limit stops the instrumentation itself";
  if (!kAddressSpaceLimitsApply) GTEST_SKIP() << kWhyNoAddressSpaceLimit;
  const std::string path = file_with_a_long_year_line("");
  RunOptions o;
  o.environment = {{"FOR_READ", path}};
  o.address_space_limit = 64u << 20;
  const RunResult r = run_program(o);
  EXPECT_EQ(r.exit_status, 22);
  EXPECT_EQ(r.out, Conversation().says(says::kYear).output());
  EXPECT_TRUE(is_report(r.err, unit_line(22, "input record too long", -4, path)));
}

}  // namespace
}  // namespace jdtest
