#include <benchmark/benchmark.h>
#include <malloc.h>

#include <set>
#include <string_view>
#include <vector>

#include "audit/analyze/analyze.h"
#include "audit/analyze/source_map.h"
#include "base/utf8.h"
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
    auto report = tallowmere::audit::Analysis(in.extract, true, in.config).Finish(in.commits);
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
    auto report = tallowmere::audit::Analysis(in.extract, false, in.config).Finish({});
    benchmark::DoNotOptimize(report);
    state.PauseTiming();
    report = {};
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.extract.Events.size()));
}
BENCHMARK(BM_AnalyzeWithoutGit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The distinct paths of the history, which the commit index maps once each.
const std::vector<std::string_view>& distinctPaths() {
  static const std::vector<std::string_view> paths = [] {
    std::set<std::string_view> seen;
    for (const auto& c : inputs().commits) seen.insert(c.Paths.begin(), c.Paths.end());
    return std::vector<std::string_view>(seen.begin(), seen.end());
  }();
  return paths;
}

// Mapping each distinct path to its object; items are paths. Beside the next
// benchmark it shows what share of a mapping the check for paths that are not
// UTF-8 takes on valid ones, which nearly all are.
void BM_MapSourcePerPath(benchmark::State& state) {
  const auto patterns = tallowmere::audit::compileSourcePatterns(inputs().config.SourceMapping);
  const auto& paths = distinctPaths();
  for (auto _ : state) {
    for (std::string_view p : paths) benchmark::DoNotOptimize(tallowmere::audit::mapSource(p, patterns));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_MapSourcePerPath);

void BM_Utf8CheckPerPath(benchmark::State& state) {
  const auto& paths = distinctPaths();
  for (auto _ : state) {
    for (std::string_view p : paths) benchmark::DoNotOptimize(tallowmere::base::IsValidUtf8(p));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_Utf8CheckPerPath);

}  // namespace
