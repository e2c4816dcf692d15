// The extract reader on generated extracts in Europe/Paris: the CSV reader
// alone (bytes per second), ParseExtract (events per second), and the peak
// resident memory of reading a one-million-event extract. Run the last one in
// a process of its own, since the peak is the process's:
//   bench_extract --benchmark_filter=PeakRss
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "audit/ingest/csv_reader.h"
#include "audit/ingest/parse_extract.h"
#include "gen/extract_gen.h"

namespace tallowmere::bench {
namespace {

const std::string& extractOf(std::size_t events, char delimiter) {
  static std::string comma, semicolon;
  std::string& cached = delimiter == ',' ? comma : semicolon;
  if (cached.empty()) {
    ExtractGenOptions o;
    o.events = events;
    o.delimiter = delimiter;
    cached = GenerateExtract(o);
  }
  return cached;
}

void BM_CsvReader(benchmark::State& state) {
  const char delimiter = state.range(0) == 0 ? ',' : ';';
  const std::string& bytes = extractOf(200000, delimiter);
  std::size_t cells = 0;
  for (auto _ : state) {
    audit::CsvReader csv(bytes, delimiter);
    while (csv.Next() == audit::CsvReader::Step::Record) cells += csv.cells().size();
    benchmark::DoNotOptimize(cells);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CsvReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseExtract(benchmark::State& state) {
  const std::string& bytes = extractOf(200000, ',');
  const audit::Config config = GeneratedExtractConfig(ExtractGenOptions{});
  // As a run reads it: in two parts at once from the plan's size on.
  audit::ParseOptions asRun;
  asRun.bytesToSplit = base::kRunPlan.bytesToSplitParse;
  for (auto _ : state) {
    auto extract = audit::ParseExtract(bytes, config, asRun);
    if (!extract) state.SkipWithError(extract.error().c_str());
    benchmark::DoNotOptimize(extract);
    // A run frees the extract only at its end: freeing is not reading.
    state.PauseTiming();
    { auto gone = std::move(extract); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 200000));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseExtract)->Unit(benchmark::kMillisecond);

long peakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The input stays in memory for the whole read, as in a run; the peak is
// compared with the file's size.
void BM_PeakRss1M(benchmark::State& state) {
  ExtractGenOptions o;
  o.events = 1000000;
  std::string bytes = GenerateExtract(o);
  bytes.shrink_to_fit();
  const long before = peakRssKiB();
  for (auto _ : state) {
    auto extract = audit::ParseExtract(bytes, GeneratedExtractConfig(o));
    if (!extract) state.SkipWithError(extract.error().c_str());
    benchmark::DoNotOptimize(extract);
  }
  const double fileMiB = static_cast<double>(bytes.size()) / (1 << 20);
  const double peakMiB = static_cast<double>(peakRssKiB()) / 1024;
  state.counters["file_MiB"] = fileMiB;
  state.counters["peak_rss_MiB"] = peakMiB;
  state.counters["rss_before_MiB"] = static_cast<double>(before) / 1024;
  state.counters["peak_over_file"] = peakMiB / fileMiB;
}
BENCHMARK(BM_PeakRss1M)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallowmere::bench
