// Figures for the report path: building a report line in its buffer, and the traceback of
// the calling thread in table and verbose mode (the walk, the module lookups, the formatting).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "runtime/report_text.h"
#include "runtime/traceback.h"

namespace {

void ReportLineInItsBuffer(benchmark::State& state) {
  const std::array<jd::ReportValue, 2> values{-4, "CONIN$"};
  for (auto _ : state) {
    jd::ReportText report(0xC0000018, values);
    benchmark::DoNotOptimize(report.text().data());
  }
}
BENCHMARK(ReportLineInItsBuffer);

void TracebackOfThisThread(benchmark::State& state) {
  std::vector<char> memory(jd::kReportBufferSize);
  std::size_t size = 0;
  for (auto _ : state) {
    std::fill(memory.begin(), memory.end(), '\0');
    jd::ReportBuffer buffer(memory.data(), memory.size());
    jd::append_traceback(nullptr, buffer);
    size = buffer.text().size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(TracebackOfThisThread);

}  // namespace
