// A whole run of jdconvert on a terminal, as a user at a keyboard holds it.
#include <gtest/gtest.h>

#include "dialogue_transcript.h"

namespace jdtest {
namespace {

// On a terminal each prompt is on the screen before the program waits for the answer, and
// the typed answers are echoed among the records.
TEST(DialogueSession, HoldsTheConversationOnATerminal) {
  const TerminalRun run = converse_on_terminal(two_conversions());
  EXPECT_EQ(run.result.out, run.expected_screen);
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.exit_status, 0);
}

TEST(DialogueSession, StopsWhenTheEndOfInputKeyIsTypedOnATerminal) {
  TerminalSession session;
  ASSERT_TRUE(session.wait_for(says::kYear));
  session.type("\x04");
  const RunResult r = session.finish();
  EXPECT_EQ(r.out, banner_bytes() + record(std::string(says::kYear)));
  EXPECT_EQ(r.err.substr(0, kEndOfInputReport.size()), kEndOfInputReport);
  EXPECT_EQ(r.exit_status, 24);
}

}  // namespace
}  // namespace jdtest
