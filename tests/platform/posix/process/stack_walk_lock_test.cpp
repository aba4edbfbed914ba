// A walk finds the objects its frames lie in without the loader's lock: the thread that a
// signal interrupted inside a lookup of its own (the main thread, while the events' thread
// reports) may hold that lock for good.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/process/bounded_wait.h"
#include "platform/process/stack_walk.h"

namespace jd::platform {
namespace {

TEST(StackWalk, FindsItsFramesObjectsWhileAnotherThreadHoldsTheLoadersLock) {
  int held[2];
  int release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  ::setenv("LOADER_LOCK_HELD_FD", std::to_string(held[1]).c_str(), 1);
  ::setenv("LOADER_LOCK_RELEASE_FD", std::to_string(release[0]).c_str(), 1);
  std::thread loader([&held] {
    void* probe = ::dlopen(LOADER_LOCK_PROBE, RTLD_NOW);
    if (probe == nullptr) {
      const char failed = 'f';
      (void)!::write(held[1], &failed, 1);
      return;
    }
    ::dlclose(probe);
  });
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'h') << "the probe was not loaded: " << LOADER_LOCK_PROBE;

  std::atomic<bool> walked{false};
  bool found_the_program = false;
  std::thread walker([&] {
    StackWalk walk(nullptr);
    StackFrame frame;
    while (walk.step(frame)) found_the_program = found_the_program || frame.in_program_image;
    walked.store(true);
  });
  const bool in_time = wait_until([&walked] { return walked.load(); },
                                  std::chrono::steady_clock::now() + std::chrono::seconds(5),
                                  std::chrono::milliseconds(1));
  (void)!::write(release[1], &byte, 1);  // the walk ends either way, and the test with it
  walker.join();
  loader.join();
  EXPECT_TRUE(in_time) << "the walk waited for the loader's lock";
  EXPECT_TRUE(found_the_program);
}

}  // namespace
}  // namespace jd::platform
