// What the keys of an edited answer do, as a user meets them: every key the manual names in
// each form that common terminals send, a literal line end, the signal keys as the user set
// them up, and a character set other than UTF-8.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <string>

#include "e2e/dialogue_transcript.h"
#include "e2e/edited_answers.h"
#include "e2e/system_tools.h"
#include "support/terminal_session.h"

namespace jdtest {
namespace {

using namespace edited_answers;

constexpr const char* kFirstConversion = "2007\r10\r15\r12\r30\r0\rs\r";

// Each row's keys give the year 2007 only when every key does its job; a key that does
// nothing, or goes into the line as bytes, gives another year or a refused answer.
struct KeyCase {
  const char* name;
  std::string keys;
  bool recalls = false;  // typed at the second conversion, whose answers the first one gave
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
class EditingKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditingKey, DoesItsJob) {
  const KeyCase& c = GetParam();
  TerminalSession session(editing_terminal());
  std::size_t from = 0;
  if (c.recalls) {
    ASSERT_TRUE(answer(session, says::kYear, kFirstConversion, from));
  }
  ASSERT_TRUE(answer(session, says::kYear, c.keys + "\r" + kRestOfTheConversion, from));
  RunResult r = session.finish();
  EXPECT_EQ(count_of(kResult, r.out), c.recalls ? 2 : 1) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

// The key typed with the control key and `letter`.
std::string control(char letter) { return std::string(1, static_cast<char>(letter & 0x1f)); }

INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKey,
    ::testing::Values(
        KeyCase{"left", "207\x1b[D\x1b[D0"}, KeyCase{"left_ss3", "207\x1bOD\x1bOD0"},
        KeyCase{"control_b", "207" + control('B') + control('B') + "0"},
        KeyCase{"right", "207" + control('A') + "\x1b[C0"},
        KeyCase{"right_ss3", "207" + control('A') + "\x1bOC0"},
        KeyCase{"control_f", "207" + control('A') + control('F') + "0"},
        KeyCase{"home", "007\x1b[H2"}, KeyCase{"home_vt", "007\x1b[1~2"},
        KeyCase{"home_ss3", "007\x1bOH2"}, KeyCase{"control_a", "007" + control('A') + "2"},
        KeyCase{"end", "200" + control('A') + "\x1b[F7"},
        KeyCase{"end_vt", "200" + control('A') + "\x1b[4~7"},
        KeyCase{"end_ss3", "200" + control('A') + "\x1bOF7"},
        KeyCase{"control_e", "200" + control('A') + control('E') + "7"},
        KeyCase{"backspace", "20077\x7f"}, KeyCase{"backspace_control_h", "20077" + control('H')},
        KeyCase{"delete", "x2007" + control('A') + "\x1b[3~"},
        KeyCase{"control_k", "20071\x1b[D" + control('K')},
        KeyCase{"control_u", "1" + control('U') + "2007"},
        KeyCase{"control_w", "12" + control('W') + "2007"}, KeyCase{"up", times(7, "\x1b[A"), true},
        KeyCase{"up_ss3", times(7, "\x1bOA"), true},
        KeyCase{"control_p", times(7, control('P')), true},
        KeyCase{"down", "\x1b[A\x1b[B2007", true}, KeyCase{"down_ss3", "\x1bOA\x1bOB2007", true},
        KeyCase{"control_n", control('P') + control('N') + "2007", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A line end typed literally (control-V, then control-J or Enter) reaches the program as the
// same bytes as on a terminal without the editor: an LF ends a record there, a CR is a byte
// of the record.
struct LiteralCase {
  const char* name;
  std::string year_keys;
  int status;
};
void PrintTo(const LiteralCase& c, std::ostream* out) { *out << c.name; }
class LiteralLineEnd : public ::testing::TestWithParam<LiteralCase> {};

RunResult run_with_literal(const std::string& keys, Reading reading) {
  TerminalOptions options = reading == Reading::Edited ? editing_terminal() : TerminalOptions{};
  if (reading == Reading::Plain) options.environment["TERM"] = "dumb";
  options.stty = [](termios& modes) {  // the literal-next key, as terminals have it
    modes.c_lflag |= IEXTEN;
    modes.c_cc[VLNEXT] = 0x16;
  };
  TerminalSession session(options);
  std::size_t from = 0;
  if (::testing::AssertionResult typed = answer(session, says::kYear, keys, from, reading);
      !typed) {
    ADD_FAILURE() << typed.message();
    return RunResult{};
  }
  return session.finish();
}

TEST_P(LiteralLineEnd, IsTheByteItIsWithoutTheEditor) {
  const std::string keys = GetParam().year_keys + "15\r12\r30\r0\rn\r";
  RunResult edited = run_with_literal(keys, Reading::Edited);
  RunResult plain = run_with_literal(keys, Reading::Plain);
  EXPECT_EQ(edited.exit_status, GetParam().status) << edited.err;
  EXPECT_EQ(plain.exit_status, GetParam().status) << plain.err;
  EXPECT_EQ(report_line(edited.err), report_line(plain.err));
  EXPECT_EQ(count_of(kResult, edited.out), count_of(kResult, plain.out));
}

INSTANTIATE_TEST_SUITE_P(Keys, LiteralLineEnd,
                         ::testing::Values(LiteralCase{"control_j", "2007\x16\n10\r", 0},
                                           LiteralCase{"enter", "2007\x16\r10\r", 59}),
                         [](const auto& info) { return std::string(info.param.name); });

// The signal keys as the user set them up with stty: while a line is edited, a key that is
// switched off is a character like any other, and an interrupt key of the user's own choice
// is the control-C event; so also after a key quoted with control-V.
struct SignalKeysCase {
  const char* name;
  std::function<void(termios&)> stty;
  bool after_a_quoted_key;  // control-V 0 first, and its echo waited for: the year is 20007
  const char* key;          // typed inside the year ("20" before, "07" after): no event, no stop
  const char* ending;       // typed at the month prompt
  std::string report;
  int status;
};
void PrintTo(const SignalKeysCase& c, std::ostream* out) { *out << c.name; }
class UsersSignalKeys : public ::testing::TestWithParam<SignalKeysCase> {};

TEST_P(UsersSignalKeys, AreTheKeysWhileEditing) {
  const SignalKeysCase& c = GetParam();
  TerminalOptions options = editing_terminal();
  options.stty = c.stty;
  options.job_control = true;  // a stop would stop the program
  TerminalSession session(options);
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "20", from));
  if (c.after_a_quoted_key) {
    session.type("\x16");
    session.type("0");
    ASSERT_TRUE(session.wait_for("200", 10000, from));
  }
  session.type(std::string(c.key) + "07\r");
  ASSERT_TRUE(answer(session, says::kMonth, c.ending, from)) << session.screen();
  RunResult r = session.finish();
  EXPECT_EQ(report_line(r.err), c.report);
  EXPECT_EQ(r.exit_status, c.status);
  EXPECT_TRUE(modes_as_found(session));
}

void no_signal_keys(termios& t) { t.c_lflag &= ~tcflag_t{ISIG}; }
void no_stop_key(termios& t) { t.c_cc[VSUSP] = _POSIX_VDISABLE; }
void interrupt_key_control_g(termios& t) { t.c_cc[VINTR] = 0x07; }

INSTANTIATE_TEST_SUITE_P(
    Stty, UsersSignalKeys,
    ::testing::Values(SignalKeysCase{"no_signal_keys", no_signal_keys, false, "\x03", kEndOfFileKey,
                                     std::string(kEndOfInputReport), 24},
                      SignalKeysCase{"no_stop_key", no_stop_key, false, "\x1a", "\x03",
                                     event_report("control-C"), 0},
                      SignalKeysCase{"interrupt_key_control_g", interrupt_key_control_g, false,
                                     "\x03", "\x07", event_report("control-C"), 0},
                      SignalKeysCase{"no_signal_keys_after_a_quoted_key", no_signal_keys, true,
                                     "\x03", kEndOfFileKey, std::string(kEndOfInputReport), 24},
                      SignalKeysCase{"no_stop_key_after_a_quoted_key", no_stop_key, true, "\x1a",
                                     "\x03", event_report("control-C"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// In the user's character set, here ISO-8859-1 made for the test: a typed ì is one character,
// echoed as its byte and read as its byte. The answer to the repeat question holds 2049 of
// them, as many bytes as a text may hold: one byte more each and it would be refused.
// localedef comes with the C library, the sources it builds from with the package locales,
// which a build chroot may not have.
TEST(UsersCharacterSet, ALatin1LetterIsEchoedAndReadAsItsByte) {
  const std::string localedef = find_on_path("localedef");
  if (localedef.empty()) GTEST_SKIP() << "localedef is not installed (the package libc-bin)";
  for (const char* source : {"/usr/share/i18n/locales/it_IT", "/usr/share/i18n/charmaps"})
    if (!std::filesystem::exists(source))
      GTEST_SKIP() << "no " << source << " for localedef to build ISO-8859-1 from (the package "
                   << "locales)";
  ScratchDirectory locales;
  RunResult made =
      run_tool(localedef, {"-i", "it_IT", "-f", "ISO-8859-1", locales.path + "/it_IT.ISO-8859-1"});
  ASSERT_EQ(made.exit_status, 0) << made.out << made.err;
  // The C library's newlocale loses its copy of LOCPATH, which the leak checker of a
  // sanitizer build reports at the end: that one is no leak of the program's.
  write_file(locales.path + "/leaks", "leak:__argz_add_sep\n");
  TerminalSession session(editing_terminal(
      {{"LOCPATH", locales.path},
       {"LC_ALL", "it_IT.ISO-8859-1"},
       {"LSAN_OPTIONS", "print_suppressions=0:suppressions=" + locales.path + "/leaks"}}));
  std::size_t from = 0;
  ASSERT_TRUE(answer(session, says::kYear, "\xEC", from));
  ASSERT_TRUE(session.wait_for("\xEC", 10000, from)) << "not echoed as its byte";
  session.type(std::string(kBackspace) + "2007\r10\r15\r12\r30\r0\r");
  ASSERT_TRUE(answer(session, says::kAnother, times(2049, "\xEC") + "\r", from));
  RunResult r = session.finish();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find(says::kClosing), std::string::npos);
}

}  // namespace
}  // namespace jdtest
