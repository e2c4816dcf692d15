#include <benchmark/benchmark.h>
#include <malloc.h>

#include "audit/analyze/analyze.h"
#include "gen/analyze_gen.h"

namespace {

using tallowmere::bench::AnalyzeInputs;
using tallowmere::bench::AnalyzeShape;

const AnalyzeInputs& inputs() {
  static const AnalyzeInputs in = tallowmere::bench::GenerateAnalyzeInputs(AnalyzeShape{});
  return in;
}

// The whole analysis of a large extract, commit index included; items are
// events.
void BM_AnalyzeWithGit(benchmark::State& state) {
  const AnalyzeInputs& in = inputs();
  std::size_t findings = 0;
  for (auto _ : state) {
    auto report = tallowmere::audit::Analyze(in.extract, in.commits, true, in.config);
    findings = report.Findings.size();
    benchmark::DoNotOptimize(report);
    // Freeing the report is the caller's cost, not the analysis's. That
    // includes the allocator's deferred merging of the millions of small
    // blocks just freed, which it would otherwise do inside the next
    // iteration's first large allocation; a run analyses once and never
    // meets it.
    state.PauseTiming();
    report = {};
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.extract.Events.size()));
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_AnalyzeWithGit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_AnalyzeWithoutGit(benchmark::State& state) {
  const AnalyzeInputs& in = inputs();
  for (auto _ : state) {
    auto report = tallowmere::audit::Analyze(in.extract, {}, false, in.config);
    benchmark::DoNotOptimize(report);
    state.PauseTiming();
    report = {};
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.extract.Events.size()));
}
BENCHMARK(BM_AnalyzeWithoutGit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
