#include "platform/process.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/event_end.h"
#include "platform/terminal_modes.h"

namespace jd::platform {
namespace {

ProcessEnding g_diverted_ending = nullptr;

}  // namespace

void divert_process_ending(ProcessEnding ending) { g_diverted_ending = ending; }

void end_process(std::uint32_t status) {
  put_back_terminal_modes_for_ending();
  if (g_diverted_ending != nullptr) g_diverted_ending(status);
  // From a thread other than the main one (a report on the console-event thread), exit()
  // would destroy the objects of static storage while the main thread may still use them.
  if (::gettid() != ::getpid()) end_process_beside_main_thread(status);
  std::exit(static_cast<int>(status & 0xFFu));
}

void end_process_at_once(std::uint32_t status) {
  put_back_terminal_modes_for_ending();
  if (g_diverted_ending != nullptr) g_diverted_ending(status);
  ::_exit(static_cast<int>(status & 0xFFu));
}

void ignore_broken_pipe_signal() { ::signal(SIGPIPE, SIG_IGN); }

void yield_processor() { ::sched_yield(); }

}  // namespace jd::platform
