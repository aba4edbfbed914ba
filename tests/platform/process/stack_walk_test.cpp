// The traceback's walk: it begins with the routine that asked for it and its caller, each
// frame of the program names the program's file, and every frame returns into the next down
// to the outermost one.
#include "platform/process/stack_walk.h"

#include <gtest/gtest.h>

#include "support/code_addresses.h"
#include "tests/platform/process/walked_frames.h"

namespace jd::platform {
namespace {

using test::routine_of;
using test::routine_of_return;

[[gnu::noinline]] Walk walk_from_here() {
  Walk walked;
  StackWalk walk(nullptr);
  take_frames(walk, walked);
  return walked;
}

[[gnu::noinline]] Walk walk_from_a_caller() {
  Walk walked = walk_from_here();
  asm volatile("");  // no tail call: this routine keeps its frame
  return walked;
}

TEST(StackWalk, BeginsWithTheRoutineThatAsksAndItsCaller) {
  const Walk walked = walk_from_a_caller();
  ASSERT_TRUE(walked.available) << "the system's walker did not load";
  ASSERT_GE(walked.frames.size(), 2u);
  EXPECT_EQ(routine_of_return(walked.frames[0].frame.instruction_address),
            routine_of(reinterpret_cast<const void*>(&walk_from_here)));
  EXPECT_EQ(routine_of_return(walked.frames[1].frame.instruction_address),
            routine_of(reinterpret_cast<const void*>(&walk_from_a_caller)));
  EXPECT_NE(routine_of(reinterpret_cast<const void*>(&walk_from_here)), 0u);
  const std::string program = test::program_path();
  for (const Walked* w : {&walked.frames[0], &walked.frames[1]}) {
    EXPECT_TRUE(w->frame.in_program_image);
    EXPECT_EQ(w->module_path, program);
  }
}

TEST(StackWalk, EveryFrameReturnsIntoTheNext) {
  const Walk walked = walk_from_a_caller();
  ASSERT_TRUE(walked.available);
  ASSERT_FALSE(walked.frames.empty());
  ASSERT_LT(walked.frames.size(), kWalkLimit) << "the walk did not end";
  for (std::size_t i = 0; i + 1 < walked.frames.size(); ++i) {
    const StackFrame& callee = walked.frames[i].frame;
    const StackFrame& caller = walked.frames[i + 1].frame;
    EXPECT_EQ(callee.return_address, caller.instruction_address) << "frame " << i;
    // The stack grows down: each caller's frame lies above its callee's, where the walker
    // knows where they are.
    if (callee.stack_pointer != 0 && caller.stack_pointer != 0) {
      EXPECT_LT(callee.stack_pointer, caller.stack_pointer) << "frame " << i;
    }
  }
  if (!walked.could_not_step) {
    EXPECT_EQ(walked.frames.back().frame.return_address, 0u);
  }
}

}  // namespace
}  // namespace jd::platform
