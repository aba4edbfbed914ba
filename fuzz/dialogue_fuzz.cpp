// The whole dialogue on arbitrary answers, in this process: it must end by its normal end or
// by a condition that bad answers can raise, never by a crash, a sanitizer report or a hang.
// The first byte chooses how the answers arrive; the rest are the answers. The process
// endings are diverted to an exception that brings the run back here. Its reports carry no
// traceback (FOR_DISABLE_STACK_TRACE): the traceback does not depend on the answers, looking
// up its frames costs more than the rest of a run, and report_fuzz goes through it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/unit_table.h"
#include "dialogue/jdconvert.h"
#include "fuzz/input_source.h"
#include "fuzz/sanitizer_options.h"
#include "platform/process/process.h"
#include "platform/process/process_ending.h"
#include "platform/process/test_hooks.h"
#include "runtime/close_all_units.h"
#include "runtime/exception_report_state.h"
#include "runtime/runtime_condition.h"

namespace {

struct ProcessEnded {
  std::uint32_t status;
};

[[noreturn]] void throw_ending(std::uint32_t status) { throw ProcessEnded{status}; }

// A whole run ends normally, or by the end of the answers, a syntax or conversion error.
bool ending_of_bad_answers(std::uint32_t status) {
  namespace k = jd::condition;
  return status == 0 || status == k::kEndOfFile || status == k::kSyntaxError ||
         status == k::kConversionError;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jdfuzz::leave_only_path_in_environment();
  jdfuzz::discard_standard_output();
  setenv("FOR_DISABLE_STACK_TRACE", "1", 1);
  jd::platform::ignore_failing_write_signals();
  jd::platform::divert_process_ending(throw_ending);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto way = static_cast<jdfuzz::InputWay>(data[0] % jdfuzz::kInputWays);
  jdfuzz::InputSource source(way, data + 1, size - 1);
  // What start-up prepares for each run: no unit yet, the exception report state.
  jd::forget_all_units();
  jd::create_exception_report_state();
  std::uint32_t status = 0;
  try {
    jd::JDCONVERT();
    jd::close_all_units(0);
  } catch (const ProcessEnded& ended) {
    status = ended.status;
  }
  jd::release_exception_report_state();
  jd::forget_all_units();
  if (!ending_of_bad_answers(status)) {
    std::fprintf(stderr, "the dialogue ended with status 0x%08X\n", static_cast<unsigned>(status));
    std::abort();
  }
  return 0;
}
