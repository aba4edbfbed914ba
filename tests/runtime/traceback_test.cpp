#include "runtime/traceback.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>
#endif

#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "runtime/report_buffer.h"
#include "support/test_handles.h"

namespace jd {
namespace {

// The machine state of the calling thread, as the system's exceptions give it.
#if defined(_WIN32)
using MachineContext = CONTEXT;
#define TAKE_MACHINE_CONTEXT(context) (::RtlCaptureContext(&(context)), 0)
#else
using MachineContext = ucontext_t;
#define TAKE_MACHINE_CONTEXT(context) getcontext(&(context))
#endif

// The traceback's Image column for a frame of this test program.
#if defined(_WIN32)
const std::string kImage = "runtime_tests.exe";
#else
const std::string kImage = "runtime_tests    ";
#endif

// An address high in the address space: a shared library's, beyond 32 bits where addresses
// are 64-bit.
#if UINTPTR_MAX > 0xFFFFFFFFu
constexpr std::uintptr_t kHighAddress = 0x7F0012345678;
const std::string kHighAddressText = "7F0012345678";
#else
constexpr std::uintptr_t kHighAddress = 0x7F012345;
const std::string kHighAddressText = "7F012345";
#endif

// Frames given by the test. When they run out without a frame whose return address is 0,
// the walker cannot step; `fault_at` makes that step read memory that cannot be read.
class ListedFrames : public FrameSource {
 public:
  explicit ListedFrames(std::vector<platform::StackFrame> frames, int fault_at = -1)
      : frames_(std::move(frames)), fault_at_(fault_at) {}
  bool step(platform::StackFrame& frame) override {
    if (steps_ == fault_at_) {
      volatile const char* unreadable = test::unreadable_page();
      (void)*unreadable;
    }
    if (static_cast<std::size_t>(steps_) >= frames_.size()) return false;
    frame = frames_[static_cast<std::size_t>(steps_++)];
    return true;
  }
  int steps() const { return steps_; }

 private:
  std::vector<platform::StackFrame> frames_;
  int fault_at_;
  int steps_ = 0;
};

// The frame and stack pointers keep the defaults of StackFrame; the verbose tests expect those to
// print as 00000000.
platform::StackFrame frame_at(std::uintptr_t pc, const char* module, bool in_program,
                              std::uintptr_t return_address) {
  platform::StackFrame f;
  f.instruction_address = pc;
  f.return_address = return_address;
  f.module_path = module;
  f.in_program_image = in_program;
  return f;
}

// A chain of `count` frames in the program's image, the last one ending the walk.
std::vector<platform::StackFrame> program_frames(std::size_t count) {
  std::vector<platform::StackFrame> frames;
  // Each return address is the address of the next frame, and the last one is 0. With a count of 3
  // the addresses are 0x401000, 0x401010 and 0x401020, and the third frame returns to 0. A count
  // of 0 gives an empty list, which a walker cannot step at all.
  for (std::size_t i = 0; i < count; ++i)
    frames.push_back(frame_at(0x401000 + 0x10 * i, "/opt/app/bin/jdconvert", true,
                              i + 1 < count ? 0x401000 + 0x10 * (i + 1) : 0));
  return frames;
}

struct Traced {
  std::string text;
  TracebackEnd end;
};

// Runs one traceback and keeps its results. The text is copied into a string because the buffer's
// memory ends with this call. A small capacity lets a test see what happens when the text does not
// fit.
Traced trace(FrameSource& frames, TracebackStyle style = {},
             std::size_t capacity = kReportBufferSize) {
  std::vector<char> memory(capacity, '\0');
  ReportBuffer buffer(memory.data(), memory.size());
  TracebackEnd end = write_traceback(frames, style, buffer);
  return {std::string(buffer.text()), end};
}

const std::string kHeader =
    "Image              PC        Routine            Line        Source             \n";
// The leading line feed makes a blank line after the last frame, so the note counts as two lines
// where lines are counted.
const std::string kCorrelation = "\nIncrementally linked image--PC correlation disabled.\n";

TEST(TracebackTable, HeaderFrameLinesAndCorrelationNote) {
  ASSERT_EQ(kHeader.size(), 80u);  // 79 columns, the last 13 of them blanks, and the LF
  ListedFrames frames({
      frame_at(0x4011A0, "/opt/app/bin/jdconvert", true, kHighAddress),
      frame_at(kHighAddress, "/lib/x86_64-linux-gnu/libc.so.6", false, 0xABC),
      frame_at(0xABC, "/lib/a-module-with-a-long-name.so.1", false, 0x10),
      frame_at(0x10, nullptr, false, 0x20),
      frame_at(0x20, "/ends/in/a/directory/", false, 0),
  });
  Traced t = trace(frames);
  EXPECT_EQ(t.text, kHeader +
                        "jdconvert          004011A0  Unknown               Unknown  Unknown\n"
                        "libc.so.6          " +
                        kHighAddressText +
                        "  Unknown               Unknown  Unknown\n"
                        "a-module-with-a-l  00000ABC  Unknown               Unknown  Unknown\n"
                        "Unknown            00000010  Unknown               Unknown  Unknown\n"
                        "Unknown            00000020  Unknown               Unknown  Unknown\n" +
                        kCorrelation);
  EXPECT_FALSE(t.end.walker_could_not_step);
}

TEST(TracebackTable, NoCorrelationNoteWithoutAFrameOfTheProgram) {
  ListedFrames frames({frame_at(0x1000, "/lib/libc.so.6", false, 0)});
  EXPECT_EQ(trace(frames).text,
            kHeader + "libc.so.6          00001000  Unknown               Unknown  Unknown\n");
}

// Frame 19 is at 0x401000 + 19 * 0x10 = 0x401130 and frame 20 at 0x401140. The table prints no
// return addresses, so the second number could only come from a line of frame 20 itself. Stopping
// at the limit is not a failure of the walker, hence the false flag.
TEST(TracebackTable, AtMostTwentyFrames) {
  ListedFrames frames(program_frames(30));
  Traced t = trace(frames);
  std::size_t lines = 0;
  for (char c : t.text) lines += c == '\n';
  EXPECT_EQ(lines, 1 + 20 + 2u);  // header, frames 0 to 19, the correlation note
  EXPECT_NE(t.text.find("\njdconvert          00401130  "), std::string::npos);  // frame 19
  EXPECT_EQ(t.text.find("00401140"), std::string::npos);                         // frame 20
  EXPECT_FALSE(t.end.walker_could_not_step);
}

// The fourth frame can be had but must not be asked for: the third has a return address of 0. The
// step count proves that the writer stopped by itself and did not merely leave the frame out of
// the text.
TEST(TracebackTable, WalkEndsAtAReturnAddressOfZero) {
  std::vector<platform::StackFrame> list = program_frames(3);
  list.push_back(frame_at(0x999, "/lib/never.so", false, 0));
  ListedFrames frames(list);
  Traced t = trace(frames);
  EXPECT_EQ(frames.steps(), 3);
  EXPECT_EQ(t.text.find("never.so"), std::string::npos);
}

TEST(TracebackTable, WalkerThatCannotStepEndsTheTable) {
  // The last return address is not 0, so the writer asks for a third frame and is refused. The two
  // lines already written stay, and the note still follows them.
  ListedFrames two({frame_at(0x401000, "/bin/jdconvert", true, 0x401010),
                    frame_at(0x401010, "/bin/jdconvert", true, 0x401020)});
  Traced t = trace(two);
  EXPECT_TRUE(t.end.walker_could_not_step);
  EXPECT_EQ(t.text, kHeader +
                        "jdconvert          00401000  Unknown               Unknown  Unknown\n"
                        "jdconvert          00401010  Unknown               Unknown  Unknown\n" +
                        kCorrelation);

  // With no frame at all not even the header is left, and only the flag tells the caller why the
  // text is empty.
  ListedFrames none({});
  Traced empty = trace(none);
  EXPECT_TRUE(empty.end.walker_could_not_step);
  EXPECT_EQ(empty.text, "");
}

// The fault comes on the third step, so two lines stand before the message. The flag stays false:
// it reports a walker that refuses a step, while a fault is reported in the text.
TEST(TracebackTable, FaultDuringTheWalk) {
  ListedFrames frames(program_frames(5), 2);
  Traced t = trace(frames);
  EXPECT_EQ(t.text, kHeader +
                        "jdconvert          00401000  Unknown               Unknown  Unknown\n"
                        "jdconvert          00401010  Unknown               Unknown  Unknown\n"
                        "\nStack trace terminated abnormally.\n" +
                        kCorrelation);
  EXPECT_FALSE(t.end.walker_could_not_step);
}

const std::string kVerboseHeading = "\n\nTraceback symbolic or hex stack dump follows:\n\n";

// Builds the whole expected block of one frame. The addresses come in as text, already in the
// digits expected, so that the tests do not depend on the writer's own formatting. Segments and
// parameters are fixed zeros.
std::string verbose_block(unsigned n, const char* image, const char* pc, const char* ret,
                          const char* fp, const char* sp) {
  return "\n\n--------- Frame # " + std::to_string(n) +
         " ---------------------------------------\n\n"
         "Image:         " +
         image +
         "\nRoutine name:  Unknown\nSource file:   Unknown\n"
         "Line number:   Unknown\n\nInfo from StackFrame is:\n\n"
         "PC.Offset:      " +
         pc +
         "  PC.Segment:      0000  PC.Mode:      AddrModeFlat\n"
         "Return.Offset:  " +
         ret +
         "  Return.Segment:  0000  Return.Mode:  AddrModeFlat\n"
         "Frame.Offset:   " +
         fp +
         "  Frame.Segment:   0000  Frame.Mode:   AddrModeFlat\n"
         "Stack.Offset:   " +
         sp +
         "  Stack.Segment:   0000  Stack.Mode:   AddrModeFlat\n"
         "\n"
         "Params[0]:      00000000  Params[1]:   00000000\n"
         "Params[2]:      00000000  Params[3]:   00000000\n"
         "\n";
}

TEST(TracebackVerbose, FrameRecords) {
  platform::StackFrame first = frame_at(0x4011A0, "/opt/app/bin/jdconvert", true, kHighAddress);
  first.frame_pointer = 0x7FFE0010;
  first.stack_pointer = 0x7FFE0000;
  ListedFrames frames({first, frame_at(kHighAddress, nullptr, false, 0)});
  TracebackStyle verbose;
  verbose.verbose = true;
  EXPECT_EQ(trace(frames, verbose).text,
            kVerboseHeading +
                verbose_block(0, "/opt/app/bin/jdconvert", "004011A0", kHighAddressText.c_str(),
                              "7FFE0010", "7FFE0000") +
                verbose_block(1, "Unknown", kHighAddressText.c_str(), "00000000", "00000000",
                              "00000000") +
                kCorrelation);
}

// The search goes on one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The larger buffer is needed so that space does not end the walk before the 40 frames are out.
TEST(TracebackVerbose, NoLimitOfTwentyFrames) {
  ListedFrames frames(program_frames(40));
  TracebackStyle verbose;
  verbose.verbose = true;
  Traced t = trace(frames, verbose, 64 * 1024);
  EXPECT_EQ(count(t.text, "--------- Frame # "), 40u);
  EXPECT_NE(t.text.find("--------- Frame # 39 -"), std::string::npos);
}

// Pads to 8 digits and grows beyond them when needed: 0x401010 gives 00401010. The 24 bytes hold
// the 16 digits of a 64-bit value and the terminator.
std::string hex8(std::uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%8.8lX", static_cast<unsigned long>(value));
  return text;
}

// The blocks of the first `n` frames of program_frames(...).
std::string program_blocks(std::size_t n) {
  // Every block here has a next frame as its return address, so the result matches only a chain
  // longer than n; the last frame of a chain would show 00000000 instead.
  std::string text;
  for (std::size_t i = 0; i < n; ++i)
    text += verbose_block(static_cast<unsigned>(i), "/opt/app/bin/jdconvert",
                          hex8(0x401000 + 0x10 * i).c_str(),
                          hex8(0x401000 + 0x10 * (i + 1)).c_str(), "00000000", "00000000");
  return text;
}

// The walk stops before a frame whose block does not fit: every block that is there is
// whole, and the note after them goes over the last bytes when it does not fit either.
TEST(TracebackVerbose, StopsBeforeABlockThatDoesNotFit) {
  // This is the length of a block with a one-digit frame number. From frame 10 on a block is one
  // byte longer, so 12 blocks take 12 * block + 2 bytes. The room left for the note is therefore
  // measured on the built text below, not on this product.
  std::size_t block = program_blocks(1).size();
  std::size_t whole = (kReportBufferSize - 1 - kVerboseHeading.size()) / block;
  ASSERT_GT(whole, 10u);
  std::string blocks = kVerboseHeading + program_blocks(whole);

  ListedFrames frames(program_frames(100));
  TracebackStyle verbose;
  verbose.verbose = true;
  Traced t = trace(frames, verbose);
  // The one step more is the frame whose block did not fit: the writer has to fetch a frame before
  // it can find that out.
  EXPECT_EQ(frames.steps(), static_cast<int>(whole) + 1);
  ASSERT_GE(kReportBufferSize - 1 - blocks.size(), kCorrelation.size());
  EXPECT_EQ(t.text, blocks + kCorrelation);

  // Ten bytes free behind the last whole block: the note overwrites its end.
  std::size_t tight = kVerboseHeading.size() + 3 * block + 10 + 1;
  ListedFrames again(program_frames(100));
  Traced cut = trace(again, verbose, tight);
  std::string three = kVerboseHeading + program_blocks(3);
  EXPECT_EQ(cut.text.size(), tight - 1);
  // The text fills the buffer but for one byte. The note has 54 bytes: 10 go into the free space
  // and 44 over the end of the third block, so the note is whole and the block is cut.
  EXPECT_EQ(cut.text, three.substr(0, tight - 1 - kCorrelation.size()) + kCorrelation);
}

TEST(TracebackVerbose, ExceptionContextDumpComesFirst) {
  alignas(16) MachineContext context;
  ASSERT_EQ(TAKE_MACHINE_CONTEXT(context), 0);
  ListedFrames frames(program_frames(1));
  TracebackStyle style;
  style.verbose = true;
  style.exception_context = true;
  style.machine_context = &context;
  std::string text = trace(frames, style).text;
  const char* in_order[] = {
    "\nHex Dump Of Exception Record Context Information:\n\n",
#if defined(__x86_64__)
    "Exception Context:  Processor Control and Status Registers.\n\nRFlags:",
    "\nCS:",
    "\nRIP:",
    "\nRSP:",
    "\nRBP:",
    "Exception Context:  Processor Integer Registers.\n\nRAX:",
    "\nRBX:",
    "\nRCX:",
    "\nRDX:",
    "\nRSI:",
    "\nRDI:",
    "Exception Context:  Processor Segment Registers.\n\nFS:",
    "\nGS:",
    "Exception Context:  Floating Point Control and Status Registers.\n\nControlWord:",
    "\nErrorOffset:",
    "\nDataOffset:",
    "\nStatusWord:",
    "\nTagWord:",
    "Exception Context:  Floating Point RegisterArea.\n\nRegisterArea[00]:",
    "\nRegisterArea[70]:",
#elif defined(__aarch64__)
    "Exception Context:  Processor Control and Status Registers.\n\nPSTATE:",
    "\nPC:",
    "\nSP:",
    "\nFP:",
    "\nLR:",
    "Exception Context:  Processor Integer Registers.\n\nX0:",
    "\nX1:",
    "\nX28:",
    "Exception Context:  Floating Point Control and Status Registers.\n\nFPCR:",
    "\nFPSR:",
    "Exception Context:  Floating Point RegisterArea.\n\nRegisterArea[00]:",
    "\nRegisterArea[70]:",
#endif
    "\n\nTraceback symbolic or hex stack dump follows:\n\n",
    "--------- Frame # 0 ",
  };
  std::size_t at = 0;
  for (const char* part : in_order) {
    std::size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << "\nin:\n" << text;
    at = found + 1;
  }
#if defined(__x86_64__)
  // Registers in 16 hexadecimal digits, the x87 state in 8, register images 4 + 8 + 8.
  EXPECT_TRUE(std::regex_search(text, std::regex("\nRIP: {12}[0-9A-F]{16}\n"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\nControlWord: {4}0000[0-9A-F]{4}\n"))) << text;
  EXPECT_TRUE(std::regex_search(
      text, std::regex("\nRegisterArea\\[30\\]:  [0-9A-F]{4} [0-9A-F]{8} [0-9A-F]{8}\n")));
#elif defined(__aarch64__)
  // Every register in 16 hexadecimal digits, and no segment block.
  char pc[40];
  std::snprintf(pc, sizeof pc, "\nPC:             %016llX\n",
                static_cast<unsigned long long>(context.uc_mcontext.pc));
  EXPECT_NE(text.find(pc), std::string::npos) << pc << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\nX28: {12}[0-9A-F]{16}\n"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\nFPCR: {11}[0-9A-F]{16}\n"))) << text;
  EXPECT_EQ(text.find("Processor Segment Registers"), std::string::npos) << text;
  // D3 holds its double's 64 bits, high word first, where an x87 image has its exponent 0.
  EXPECT_TRUE(std::regex_search(
      text, std::regex("\nRegisterArea\\[30\\]:  0000 [0-9A-F]{8} [0-9A-F]{8}\n")));
#endif
}

// The table mode never dumps the context, and a verbose traceback without a context
// begins with its heading.
TEST(TracebackVerbose, ContextDumpOnlyInVerboseModeWithAContext) {
  alignas(16) MachineContext context;
  ASSERT_EQ(TAKE_MACHINE_CONTEXT(context), 0);
  TracebackStyle table;
  table.exception_context = true;
  table.machine_context = &context;
  ListedFrames a(program_frames(1));
  EXPECT_EQ(trace(a, table).text.find("Hex Dump"), std::string::npos);

  TracebackStyle verbose;
  verbose.verbose = true;
  ListedFrames b(program_frames(1));
  EXPECT_EQ(trace(b, verbose).text.rfind(kVerboseHeading, 0), 0u);
}

// The real walk from a report: the table starts in this program's own image and says so.
TEST(TracebackOfThisThread, TableStartsWithTheProgramsOwnFrames) {
  std::vector<char> memory(kReportBufferSize, '\0');
  ReportBuffer buffer(memory.data(), memory.size());
  append_traceback(nullptr, buffer);
  std::string text(buffer.text());
  ASSERT_EQ(text.rfind(kHeader, 0), 0u) << text;
  std::regex line("[^\n]{17}  [0-9A-F]{8,16}  Unknown {10}     Unknown  Unknown\n");
  std::string rest = text.substr(kHeader.size());
  std::size_t lines = 0;
  std::smatch m;
  while (std::regex_search(rest, m, line, std::regex_constants::match_continuous)) {
    ++lines;
    rest = m.suffix();
  }
  EXPECT_GE(lines, 3u);
  EXPECT_LE(lines, 20u);
  EXPECT_EQ(rest, kCorrelation);
  EXPECT_EQ(text.substr(kHeader.size(), 17), kImage);
}

// Without an exception context the walk begins with the caller of the walker, with one.
TEST(StackWalk, BeginsAtTheExceptionsFrame) {
  platform::StackFrame first;
  std::uintptr_t caller_of_test = 0;
  {
    platform::StackWalk walk(nullptr);
    ASSERT_TRUE(walk.available());
    ASSERT_TRUE(walk.step(first));
    platform::StackFrame second;
    ASSERT_TRUE(walk.step(second));
    EXPECT_EQ(first.return_address, second.instruction_address);
    EXPECT_TRUE(first.in_program_image);
    caller_of_test = second.instruction_address;
  }
  platform::ExceptionContext context;
  context.instruction_address = reinterpret_cast<const void*>(caller_of_test);
  context.frame_pointer = reinterpret_cast<const void*>(0x1111);
  context.stack_pointer = reinterpret_cast<const void*>(0x2222);
  platform::StackWalk walk(&context);
  platform::StackFrame frame;
  ASSERT_TRUE(walk.step(frame));
  EXPECT_EQ(frame.instruction_address, caller_of_test);
  EXPECT_EQ(frame.frame_pointer, 0x1111u);
  EXPECT_EQ(frame.stack_pointer, 0x2222u);

  // An exception address that is not on this stack still comes first.
  context.instruction_address = reinterpret_cast<const void*>(0x12345);
  platform::StackWalk elsewhere(&context);
  ASSERT_TRUE(elsewhere.step(frame));
  EXPECT_EQ(frame.instruction_address, 0x12345u);
  EXPECT_EQ(frame.module_path, nullptr);
  EXPECT_NE(frame.return_address, 0u);
}

#if defined(__x86_64__) || defined(__aarch64__)
// The start of the function that holds the address, by the unwinder's tables.
std::uintptr_t enclosing_function(std::uintptr_t address) {
#if defined(_WIN32)
  DWORD64 image = 0;
  const RUNTIME_FUNCTION* entry = ::RtlLookupFunctionEntry(address, &image, nullptr);
  return entry ? image + entry->BeginAddress : 0;
#else
  return reinterpret_cast<std::uintptr_t>(
      _Unwind_FindEnclosingFunction(reinterpret_cast<void*>(address)));
#endif
}

// A context taken inside a routine (as when the run-time raises an exception itself) is found
// by that routine: the walk begins there and goes on with its callers.
[[gnu::noinline]] void walk_from(const platform::ExceptionContext& context,
                                 std::vector<platform::StackFrame>& frames) {
  platform::StackWalk walk(&context);
  platform::StackFrame frame;
  while (frames.size() < 3 && walk.step(frame)) frames.push_back(frame);
}

[[gnu::noinline]] void raise_here(std::vector<platform::StackFrame>& frames,
                                  std::uintptr_t& context_address) {
  alignas(16) MachineContext here;
  TAKE_MACHINE_CONTEXT(here);
  platform::ExceptionContext context;
#if defined(_WIN32)
  context.instruction_address = reinterpret_cast<const void*>(here.Rip);
  context.stack_pointer = reinterpret_cast<const void*>(here.Rsp);
#elif defined(__x86_64__)
  context.instruction_address = reinterpret_cast<const void*>(here.uc_mcontext.gregs[REG_RIP]);
  context.stack_pointer = reinterpret_cast<const void*>(here.uc_mcontext.gregs[REG_RSP]);
#else
  context.instruction_address = reinterpret_cast<const void*>(here.uc_mcontext.pc);
  context.stack_pointer = reinterpret_cast<const void*>(here.uc_mcontext.sp);
#endif
  context_address = reinterpret_cast<std::uintptr_t>(context.instruction_address);
  walk_from(context, frames);
}

TEST(StackWalk, ContextTakenInsideARoutineStartsTheWalkThere) {
  std::vector<platform::StackFrame> frames;
  std::uintptr_t context_address = 0;
  raise_here(frames, context_address);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].instruction_address, context_address);
  EXPECT_NE(frames[0].stack_pointer, 0u);
  EXPECT_EQ(frames[0].return_address, frames[1].instruction_address);
  // The second frame is this test's body, the caller of raise_here.
  platform::StackWalk mine(nullptr);
  platform::StackFrame here;
  ASSERT_TRUE(mine.step(here));
  EXPECT_EQ(enclosing_function(frames[1].instruction_address - 1),
            enclosing_function(here.instruction_address - 1));
}
#endif

}  // namespace
}  // namespace jd
