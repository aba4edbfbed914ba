// A console event that the handler declines, as the run-time does when the program has a
// handler of its own for the signal, reaches that handler once, on the events' thread.
#include "platform/signals/console_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace jd::platform {
namespace {

std::atomic<int> g_declined_event{-1};
std::atomic<int> g_own_handler_calls{0};

bool decline(int event) {
  g_declined_event = event;
  return false;
}

void own_handler(int) { ++g_own_handler_calls; }

TEST(ConsoleSignalsDeathTest, ADeclinedEventReachesTheProgramsOwnHandlerOnce) {
  EXPECT_EXIT(
      {
        struct sigaction action {};
        action.sa_handler = own_handler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGQUIT, &action, nullptr);
        if (!register_console_event_handler(decline)) std::exit(2);
        kill(getpid(), SIGQUIT);
        for (int i = 0; i < 5000 && g_own_handler_calls == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a second call would show
        std::fprintf(stderr, "event %d, own handler %d", g_declined_event.load(),
                     g_own_handler_calls.load());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^event 1, own handler 1$");
}

}  // namespace
}  // namespace jd::platform
