// Program exceptions, watched from outside: the fault program runs a main routine that
// faults on request inside the program's own start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace {

using jdtest::RunOptions;
using jdtest::RunResult;

// A crash that the test causes on purpose leaves no core file behind.
class NoCoreFiles : public ::testing::Environment {
 public:
  // The limit is lowered in the test process itself, before the first test, because a child
  // process inherits its resource limits across fork and exec. Reading the limit first keeps the
  // hard limit as it was; only the soft one becomes 0.
  void SetUp() override {
    rlimit limit{};
    getrlimit(RLIMIT_CORE, &limit);
    limit.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &limit);
  }
};
// Registration happens during static initialization, so it is done before the tests start.
// GoogleTest takes ownership of the object and deletes it; the pointer exists only to give the
// call a place at namespace scope.
const auto* const kNoCoreFiles = ::testing::AddGlobalTestEnvironment(new NoCoreFiles);

// The first argument names the fault. A second argument is passed only when a code is given, as
// the raised exceptions need; the other cases see one argument alone.
RunResult run_fault(const std::string& which, std::map<std::string, std::string> environment = {},
                    const std::string& code = {}) {
  RunOptions options;
  options.program = FAULT_PROGRAM;
  options.arguments = {which};
  if (!code.empty()) options.arguments.push_back(code);
  options.environment = std::move(environment);
  return jdtest::run_program(options);
}

// The comparisons with this text are exact, blanks and line end included. The PC column begins at
// offset 19, which first_frame relies on.
const std::string kTableHeader =
    "Image              PC        Routine            Line        Source             \r\n";

// The address range of the faulting routine, as the fault program announces it.
struct Routine {
  // The range is half-open, so the default of 0 and 0 contains no address.
  std::uintptr_t first = 0, last = 0;
  bool contains(std::uintptr_t pc) const { return pc >= first && pc < last; }
};
// Expects a word and then two hexadecimal numbers at the start of the output. When a number is
// missing it stays 0, the range is then empty, and a test that asks contains() fails instead of
// passing by accident.
Routine routine_of(const RunResult& r) {
  Routine routine;
  std::istringstream in(r.out);
  std::string word;
  in >> word >> std::hex >> routine.first >> routine.last;
  return routine;
}

struct Frame {
  std::string image;
  std::uintptr_t pc = 0;
};
// The first frame line of the traceback table that follows the report line.
Frame first_frame(const std::string& err) {
  // Without a table the frame goes back empty, with no image and a PC of 0, so the caller's
  // comparison with the program's name fails.
  Frame frame;
  std::size_t header = err.find(kTableHeader);
  if (header == std::string::npos) return frame;
  // find gives an absolute position while substr wants a length, hence the two subtractions. When
  // the line has no line feed, the length stays huge and substr stops at the end of the text.
  std::string line =
      err.substr(header + kTableHeader.size(),
                 err.find('\n', header + kTableHeader.size()) - header - kTableHeader.size());
  frame.image = line.substr(0, line.find(' '));
  // Skips the image column; "fault_program" has 13 characters and fits in its 19. The conversion
  // stops at the first character that is no hexadecimal digit, so the columns after the PC need
  // not be cut off.
  frame.pc = std::strtoull(line.substr(19).c_str(), nullptr, 16);
  return frame;
}

// The frame of the verbose traceback that comes first.
std::uintptr_t first_verbose_pc(const std::string& err) {
  const std::string label = "PC.Offset:      ";
  std::size_t at = err.find(label);
  // 0 stands for a report without any verbose entry. As above, the conversion ends by itself at
  // whatever follows the address.
  return at == std::string::npos ? 0 : std::strtoull(err.c_str() + at + label.size(), nullptr, 16);
}

// One row drives every Fault test: the line and status serve the reported endings, the signal
// those where the exception goes on to the system.
struct FaultCase {
  const char* which;
  const char* line;  // the report line, without its CR CR LF
  int status;        // the exit status after the report
  int signal;        // the signal that ends the process when the exception is passed on
};
// GoogleTest finds this by argument-dependent lookup and shows the fault's name in its messages
// instead of the bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.which; }

// The status repeats the number in the report line. Two pairs share a signal (157 and 170 come
// with SIGSEGV, 159 and 160 with SIGTRAP), so these rows also check that the report tells apart
// faults which the signal number alone does not.
const FaultCase kFaults[] = {
    {"null-write", "forrtl: severe (157): Program Exception - access violation", 157, SIGSEGV},
    {"stack-overflow", "forrtl: severe (170): Program Exception - stack overflow", 170, SIGSEGV},
    {"integer-divide", "forrtl: severe (164): Program Exception - integer divide by zero", 164,
     SIGFPE},
    {"illegal-instruction", "forrtl: severe (168): Program Exception - illegal instruction", 168,
     SIGILL},
    {"breakpoint", "forrtl: severe (159): Program Exception - breakpoint", 159, SIGTRAP},
    {"single-step", "forrtl: severe (160): Program Exception - single step", 160, SIGTRAP},
    {"misaligned", "forrtl: severe (158): Program Exception - datatype misalignment", 158, SIGBUS},
};

class Fault : public ::testing::TestWithParam<FaultCase> {
 protected:
  // The tests start the program through this and not through run_fault, because it also records
  // whether the result counts. The fixture is built anew for each test, so why_skipped_ starts
  // empty.
  RunResult run(std::map<std::string, std::string> environment = {}) {
    RunResult r = run_fault(GetParam().which, std::move(environment));
    if (r.out.find("no-trap") != std::string::npos) why_skipped_ = "this machine does not trap it";
#if defined(__SANITIZE_THREAD__)
    // The sanitizer's own handling of the signal touches memory before the program's handler
    // can turn the check off, and traps again.
    if (std::string(GetParam().which) == "misaligned")
      why_skipped_ = "ThreadSanitizer's signal handling trips the alignment check itself";
#endif
    return r;
  }
  bool breakpoint() const { return std::string(GetParam().which) == "breakpoint"; }
  std::string report_line() const { return std::string(GetParam().line) + "\r\r\n"; }
  // Empty means that the run is to be judged.
  std::string why_skipped_;
};

// A macro, since GTEST_SKIP returns from the function it stands in: inside a helper it would leave
// only the helper, and the test would go on to its checks. It must follow run(), which sets the
// reason.
#define SKIP_WHEN_NOT_TRAPPED() \
  if (!why_skipped_.empty()) GTEST_SKIP() << GetParam().which << ": " << why_skipped_

TEST_P(Fault, IsReportedWithATracebackFromTheFaultingInstruction) {
  RunResult r = run();
  SKIP_WHEN_NOT_TRAPPED();
  EXPECT_EQ(r.exit_status, GetParam().status);
  // This has to be an ASSERT: the next check takes a substr from the end of the report line, which
  // throws when the error text is shorter than that.
  ASSERT_EQ(r.err.substr(0, report_line().size()), report_line()) << r.err;
  EXPECT_EQ(r.err.substr(report_line().size(), kTableHeader.size()), kTableHeader);
  Frame frame = first_frame(r.err);
  EXPECT_EQ(frame.image, "fault_program");
  // The program prints the bounds of the routine that faults, so a traceback that began in the
  // signal handler or the reporting code would fall outside them.
  EXPECT_TRUE(routine_of(r).contains(frame.pc)) << r.out << r.err;
  EXPECT_NE(r.err.find("Incrementally linked image--PC correlation disabled.\r\n"),
            std::string::npos);
}

TEST_P(Fault, VerboseTracebackDumpsTheFaultsRegistersAndStartsAtIt) {
  RunResult r = run({{"FOR_ENABLE_VERBOSE_STACK_TRACE", "true"}});
  SKIP_WHEN_NOT_TRAPPED();
  EXPECT_EQ(r.exit_status, GetParam().status);
  EXPECT_EQ(r.err.substr(0, report_line().size()), report_line());
  EXPECT_NE(r.err.find("Hex Dump Of Exception Record Context Information:"), std::string::npos);
  EXPECT_TRUE(routine_of(r).contains(first_verbose_pc(r.err))) << r.out << r.err;
}

TEST_P(Fault, IgnoredExceptionsAreLeftToTheSystem) {
  RunResult r = run({{"FOR_IGNORE_EXCEPTIONS", "1"}});
  SKIP_WHEN_NOT_TRAPPED();
  EXPECT_EQ(r.err, "");
  // The process must die of the signal itself; an exit status, even the matching number, would
  // mean that the exception had been handled.
  EXPECT_EQ(r.signal, GetParam().signal);
}

TEST_P(Fault, DebuggerModeReportsAndPassesTheExceptionOn) {
  RunResult r = run({{"FOR__IS_DEBUGGER_PRESENT", "Yes"}});
  SKIP_WHEN_NOT_TRAPPED();
  // Only the breakpoint is exempt. The single step arrives as SIGTRAP too, yet it is reported and
  // passed on like the rest.
  if (breakpoint()) {  // a breakpoint is the debugger's: no report, the run ends normally
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
    return;
  }
  EXPECT_EQ(r.err.substr(0, report_line().size()), report_line());
  EXPECT_NE(r.err.find(kTableHeader), std::string::npos);
  EXPECT_EQ(r.signal, GetParam().signal);
}

TEST_P(Fault, DumpFlagEndsTheRunAbnormallyAfterTheReport) {
  RunResult r = run({{"mulqa_dump_flag", "y"}});
  SKIP_WHEN_NOT_TRAPPED();
  EXPECT_EQ(r.err.substr(0, report_line().size()), report_line());
  const std::string ending = "\r\nabnormal program termination\r\n";
  // Guards the unsigned subtraction below: with 10 bytes of error text and an ending of 32, it
  // would wrap round and substr would throw.
  ASSERT_GE(r.err.size(), ending.size());
  EXPECT_EQ(r.err.substr(r.err.size() - ending.size()), ending);
  // The status is 3 for every fault here, in place of the fault's own number such as 157.
  EXPECT_EQ(r.exit_status, 3);
}

TEST_P(Fault, DebugExceptionReplacesTheReportWithANoncontinuableException) {
  RunResult r = run({{"FOR_GENERATE_DEBUG_EXCEPTION", "T"}});
  SKIP_WHEN_NOT_TRAPPED();
  const std::string line =
      "forrtl: severe (169): Program Exception - noncontinuable exception\r\r\n";
  EXPECT_EQ(r.err.substr(0, line.size()), line);
  // The fault's own line may not appear anywhere, not merely be missing from the front.
  EXPECT_EQ(r.err.find(GetParam().line), std::string::npos);
  EXPECT_EQ(r.exit_status, 169);
}

INSTANTIATE_TEST_SUITE_P(Faults, Fault, ::testing::ValuesIn(kFaults), [](const auto& info) {
  std::string name = info.param.which;
  // Test names may hold only letters, digits and underscores, so "null-write" becomes
  // "null_write".
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
});

const std::string kFloatDivideLine = "forrtl: error (73): floating divide by zero\r\r\n";

// A floating-point exception is of severity error: its report carries a traceback and the
// run ends normally. (Start-up masks them all; the routine unmasks one on purpose.)
TEST(FloatingPointException, IsReportedWithATracebackAndTheRunEndsNormally) {
  RunResult r = run_fault("float-divide");
  // These tests call run_fault without the Fault fixture, so they look for the "no-trap" answer
  // themselves.
  if (r.out.find("no-trap") != std::string::npos) GTEST_SKIP() << "no floating-point traps";
  ASSERT_EQ(r.err.substr(0, kFloatDivideLine.size()), kFloatDivideLine);
  EXPECT_EQ(r.err.substr(kFloatDivideLine.size(), kTableHeader.size()), kTableHeader);
  EXPECT_TRUE(routine_of(r).contains(first_frame(r.err).pc)) << r.out << r.err;
  EXPECT_EQ(r.exit_status, 0);
}

TEST(FloatingPointException, DebuggerModeReportsItAndPassesItOn) {
  RunResult r = run_fault("float-divide", {{"FOR__IS_DEBUGGER_PRESENT", "1"}});
  if (r.out.find("no-trap") != std::string::npos) GTEST_SKIP() << "no floating-point traps";
  EXPECT_EQ(r.err.substr(0, kFloatDivideLine.size()), kFloatDivideLine);
  EXPECT_NE(r.err.find(kTableHeader), std::string::npos);
  // The report is the same as without the debugger, but the run then dies of the signal instead of
  // ending with status 0.
  EXPECT_EQ(r.signal, SIGFPE);
}

// The other floating-point exceptions a program may unmask are errors too, each with its text.
struct FloatCase {
  // There is no status field, because each of these cases ends with 0.
  const char* fault;
  const char* line;
};
void PrintTo(const FloatCase& c, std::ostream* out) { *out << c.fault; }
class FloatingPointExceptions : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatingPointExceptions, AreErrorsWithTheirTextAndTheRunEndsNormally) {
  RunResult r = run_fault(GetParam().fault);
  if (r.out.find("no-trap") != std::string::npos) GTEST_SKIP() << "no floating-point traps";
  const std::string line = GetParam().line;
  EXPECT_EQ(r.err.substr(0, line.size()), line);
  EXPECT_EQ(r.err.substr(line.size(), kTableHeader.size()), kTableHeader);
  EXPECT_EQ(r.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Unmasked, FloatingPointExceptions,
    ::testing::Values(FloatCase{"float-overflow", "forrtl: error (72): floating overflow\r\r\n"},
                      FloatCase{"float-underflow", "forrtl: error (74): floating underflow\r\r\n"},
                      FloatCase{"float-inexact", "forrtl: error (140): floating inexact\r\r\n"},
                      FloatCase{"float-invalid", "forrtl: error (65): floating invalid\r\r\n"}),
    [](const auto& info) {
      // Drops "float-", six characters with the hyphen that a test name may not contain:
      // "float-overflow" gives "overflow".
      std::string name = std::string(info.param.fault).substr(6);
      return name;
    });

// Exceptions the run-time raises itself are identified by the low 16 bits of their code.
struct RaisedCase {
  const char* code;
  const char* line;
  int status;
};
void PrintTo(const RaisedCase& c, std::ostream* out) { *out << c.code; }
class RaisedException : public ::testing::TestWithParam<RaisedCase> {};

// For 0xE06D7363 the low 16 bits are 0x7363, or 29539, a number without a text of its own, so it
// is shown under 172. 0xE0000005 leaves 5 and is reported as an access violation, whatever its
// upper half says.
TEST_P(RaisedException, IsReportedByTheLow16BitsOfItsCode) {
  RunResult r = run_fault("raise", {}, GetParam().code);
  const std::string line = std::string(GetParam().line) + "\r\r\n";
  EXPECT_EQ(r.err.substr(0, line.size()), line);
  EXPECT_NE(r.err.find(kTableHeader), std::string::npos);
  EXPECT_EQ(r.exit_status, GetParam().status);
}

// Without a name function the cases are numbered from 0; PrintTo adds the code to the messages.
INSTANTIATE_TEST_SUITE_P(
    Codes, RaisedException,
    ::testing::Values(
        RaisedCase{"0xE06D7363",
                   "forrtl: severe (172): Program Exception - exception code = 0x7363 (29539)",
                   172},
        RaisedCase{"0x2000FFFF",
                   "forrtl: severe (172): Program Exception - exception code = 0xffff (65535)",
                   172},
        RaisedCase{"0xC0000025",
                   "forrtl: severe (169): Program Exception - noncontinuable exception", 169},
        RaisedCase{"0xE0000005", "forrtl: severe (157): Program Exception - access violation",
                   157}));

TEST(RaisedExceptionIgnored, EndsTheProcessWithItsCode) {
  RunResult r = run_fault("raise", {{"FOR_IGNORE_EXCEPTIONS", "1"}}, "0xE06D7363");
  EXPECT_EQ(r.err, "");
  // An exit status keeps only the low 8 bits of the code, so 0xE06D7363 arrives as 0x63, which is
  // 99.
  EXPECT_EQ(r.exit_status, 0x63);
}

// A severe condition of the main routine under the switches that turn its ending into an
// exception.
const std::string kEndOfFileLine =
    "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\r\n";

TEST(SevereCondition, DebugExceptionReportsNoncontinuableExceptionFromWhereItWasRaised) {
  RunResult r = run_fault("severe", {{"FOR_GENERATE_DEBUG_EXCEPTION", "yes"}});
  const std::string line =
      "forrtl: severe (169): Program Exception - noncontinuable exception\r\r\n";
  ASSERT_EQ(r.err.substr(0, line.size()), line);
  EXPECT_EQ(first_frame(r.err).image, "fault_program");
  // The end-of-file report must be replaced, not followed, by the exception's.
  EXPECT_EQ(r.err.find("(24)"), std::string::npos);
  EXPECT_EQ(r.exit_status, 169);
}

TEST(SevereCondition, DebuggerModeCatchesTheDebuggerBreakAndEndsNormally) {
  RunResult r = run_fault("severe", {{"FOR__IS_DEBUGGER_PRESENT", "y"}});
  ASSERT_EQ(r.err.substr(0, kEndOfFileLine.size()), kEndOfFileLine);
  // The break raised after the report is left unreported, as the breakpoint fault is in this mode,
  // and the status becomes 0 instead of 24.
  EXPECT_EQ(r.err.find("(159)"), std::string::npos);
  EXPECT_EQ(r.exit_status, 0);
}

TEST(SevereCondition, DebuggerModeWithDebugExceptionPassesTheExceptionOn) {
  RunResult r = run_fault(
      "severe", {{"FOR__IS_DEBUGGER_PRESENT", "y"}, {"FOR_GENERATE_DEBUG_EXCEPTION", "y"}});
  const std::string line =
      "forrtl: severe (169): Program Exception - noncontinuable exception\r\r\n";
  ASSERT_EQ(r.err.substr(0, line.size()), line);
  // Without the debugger switch the same exception ends with 169. 0x25 is also the low byte of
  // 0xC0000025, which the raised codes above report under 169.
  EXPECT_EQ(r.exit_status, 0x25);  // the system ends it with the exception's code
}

TEST(SevereCondition, IgnoringExceptionsChangesNothingForIt) {
  RunResult r = run_fault("severe", {{"FOR_IGNORE_EXCEPTIONS", "1"}});
  EXPECT_EQ(r.err.substr(0, kEndOfFileLine.size()), kEndOfFileLine);
  // The switch covers exceptions only: a severe condition keeps its report and its own number.
  EXPECT_EQ(r.exit_status, 24);
}

TEST(SevereCondition, AProgramRemovedWhileItRunsIsNamedByThePathItRanFrom) {
  // A copy of the fault program that removes itself before its report.
  const std::string directory = jdtest::make_temporary_directory();
  const std::string copy = directory + "/fault_program";
  jdtest::write_file(copy, jdtest::read_file(FAULT_PROGRAM));
  // The copy is written as plain data, so it needs the owner's execute permission before it can be
  // started.
  ASSERT_EQ(chmod(copy.c_str(), 0700), 0);
  RunOptions options;
  options.program = copy;
  options.arguments = {"severe-after-removal"};
  // The check below reads the "Image:" line of the verbose traceback; the header of the ordinary
  // table has no such label.
  options.environment = {{"FOR_ENABLE_VERBOSE_STACK_TRACE", "true"}};
  RunResult r = jdtest::run_program(options);
  // rmdir removes only an empty directory, so this cleans up after a copy that did remove itself.
  rmdir(directory.c_str());
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_status, 24);
  EXPECT_NE(r.err.find("\nImage:         " + copy + "\r\n"), std::string::npos) << r.err;
  // On Linux the /proc link to a running program gains the suffix " (deleted)" once its file is
  // gone; that suffix may not reach the report.
  EXPECT_EQ(r.err.find("deleted"), std::string::npos) << r.err;
}

}  // namespace
