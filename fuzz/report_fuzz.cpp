// The report of a unit's failure whose values come from outside: the file name that
// FOR_READ or FOR_PRINT gave the unit (any bytes but zero, "%" among them, up to the 256
// characters a unit holds), the unit's number and its last system error, through the real
// formatting, report buffer, traceback and text stream to the standard error. The report
// must show the system's message line, then the catalogue's message with the number and
// the name as they are (a "%" in the name is no placeholder), every LF as CR LF.
//
// The first byte chooses the condition and whether a traceback follows; the next four are
// the unit number, the next one the system error; the rest is the name. The standard error
// is a memory file that the harness empties before each report and reads after it: run the
// target with -close_fd_mask=2 (as run.sh does), so that libFuzzer and the sanitizers write
// to a copy of the real error output that they take before the first input.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/report_io_failure.h"
#include "console/unit_block.h"
#include "console/unit_table.h"
#include "fuzz/sanitizer_options.h"
#include "platform/process/process.h"
#include "platform/process/process_ending.h"
#include "platform/process/test_hooks.h"
#include "runtime/exception_report_state.h"
#include "runtime/message_catalogue.h"
#include "runtime/runtime_condition.h"

namespace {

namespace k = jd::condition;

// The conditions a unit's statement or connection reports with its number and name.
constexpr jd::RuntimeCondition kUnitConditions[] = {
    k::kPermissionDenied, k::kCannotOverwrite, k::kInputRecordTooLong, k::kEndOfFile,
    k::kCloseError,       k::kFileNotFound,    k::kOpenFailure,        k::kWriteError,
    k::kReadError,        k::kRecursiveIo,     k::kNoSuchDevice,       k::kFileNameError,
    k::kWriteToReadOnly,  k::kSyntaxError,     k::kConversionError};
constexpr int kConditionCount = sizeof kUnitConditions / sizeof kUnitConditions[0];

// Codes of the system a failed statement keeps, and some that no system call gives.
constexpr int kSystemErrors[] = {0, 2, 5, 9, 13, 28, 32, 36, 255, 4095};
constexpr int kSystemErrorCount = sizeof kSystemErrors / sizeof kSystemErrors[0];

struct ProcessEnded {};
[[noreturn]] void throw_ending(std::uint32_t) { throw ProcessEnded{}; }

int g_error_file = -1;  // the memory file on descriptor 2

void check(bool ok, const char* what) {
  if (ok) return;
  std::perror(what);
  std::abort();
}

// After libFuzzer has set its own error output apart, which it does after initialisation.
void error_stream_into_memory() {
  g_error_file = memfd_create("error-stream", MFD_CLOEXEC);
  check(g_error_file >= 0 && dup2(g_error_file, 2) == 2, "memfd on descriptor 2");
}

std::string written_report() {
  std::string text(static_cast<std::size_t>(lseek(g_error_file, 0, SEEK_END)), '\0');
  check(pread(g_error_file, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()),
        "pread");
  return text;
}

std::string as_text_stream(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The catalogue's message with "%d" and "%s" replaced by the number and the name.
std::string expected_line(jd::RuntimeCondition value, std::int32_t number, std::string_view name) {
  static constexpr const char* kPrefix = "forrtl: severe";
  std::string line =
      std::string(kPrefix) + " (" + std::to_string(jd::condition_number(value)) + "): ";
  std::string_view templ = jd::message_template(value);
  for (std::size_t i = 0; i < templ.size(); ++i) {
    if (templ.substr(i, 2) == "%d") {
      line += std::to_string(number);
      ++i;
    } else if (templ.substr(i, 2) == "%s") {
      line += name;
      ++i;
    } else {
      line += templ[i];
    }
  }
  return line;
}

[[noreturn]] void fault(const char* what, const std::string& expected, const std::string& got) {
  std::fprintf(stderr, "report: %s\nexpected the start: %s\ngot: %s\n", what, expected.c_str(),
               got.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jd::platform::divert_process_ending(throw_ending);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  if (g_error_file < 0) error_stream_into_memory();
  check(ftruncate(g_error_file, 0) == 0 && lseek(2, 0, SEEK_SET) == 0, "empty the error file");

  const jd::RuntimeCondition value = kUnitConditions[(data[0] & 0x7F) % kConditionCount];
  const bool traceback = (data[0] & 0x80) != 0;
  std::int32_t number;
  std::memcpy(&number, data + 1, sizeof number);
  const int system_error = kSystemErrors[data[5] % kSystemErrorCount];
  std::string name(reinterpret_cast<const char*>(data + 6), size - 6);
  name = name.substr(0, name.find('\0')).substr(0, jd::kFileNameCapacity);

  if (traceback)
    unsetenv("FOR_DISABLE_STACK_TRACE");
  else
    setenv("FOR_DISABLE_STACK_TRACE", "1", 1);
  jd::forget_all_units();
  jd::create_exception_report_state();
  jd::UnitBlock unit;  // of any number: the run's table holds only the default units
  unit.number = number;
  unit.file_name = name;
  unit.last_system_error = static_cast<std::uint32_t>(system_error);
  bool ended = false;
  try {
    jd::report_io_failure(jd::Disposition::Nothing, value, unit);
  } catch (const ProcessEnded&) {
    ended = true;
  }
  jd::release_exception_report_state();
  jd::forget_all_units();

  const std::string report = written_report();
  std::string expected;
  if (system_error != 0) expected = "forrtl: " + std::string(std::strerror(system_error)) + "\r\n";
  expected += expected_line(value, number, name.empty() ? "\"Unknown\"" : name);
  expected = as_text_stream(expected);
  if (!ended) fault("a severe condition that did not end the run", expected, report);
  if (report.compare(0, expected.size(), expected) != 0)
    fault("the report does not start as it should", expected, report);
  if (!traceback && report.size() != expected.size())
    fault("more than the report without a traceback", expected, report);
  return 0;
}
