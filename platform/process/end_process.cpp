#include <cstdlib>

#include "platform/process/process_ending.h"
#include "platform/process/test_hooks.h"
#include "platform/signals/program_signals.h"
#include "platform/terminal/terminal_modes.h"

namespace jd::platform {
namespace {

ProcessEnding g_diverted_ending = nullptr;

}  // namespace

void divert_process_ending(ProcessEnding ending) { g_diverted_ending = ending; }

// Each ending claims first: the terminal's modes ask the claim whose ending it is.
void end_process(std::uint32_t status) {
  const bool owner = claim_process_ending(status);
  put_back_terminal_modes_for_ending();
  if (g_diverted_ending != nullptr) g_diverted_ending(status);
  // From a thread other than the main one (a report on the console-event thread), exit()
  // would destroy the objects of static storage while the main thread may still use them.
  // After a program exception, the code it interrupted may hold the heap's lock, which the
  // exit work would wait for when it frees memory.
  if (!on_main_thread() || interrupted_by_fault()) end_process_beside_main_thread(status);
  if (!owner) leave_ending_to_its_owner();
  std::exit(exit_code(status));
}

void end_process_at_once(std::uint32_t status) {
  const bool owner = claim_process_ending(status);
  put_back_terminal_modes_for_ending();
  if (g_diverted_ending != nullptr) g_diverted_ending(status);
  if (!owner) settle_second_ending();
  write_coverage_counts();
  std::_Exit(exit_code(status));
}

}  // namespace jd::platform
