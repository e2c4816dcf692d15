// The output side on a generated one-million-event extract in Europe/Paris,
// analysed without Git: the report page alone and Generate (bytes of output
// per second), then a whole `report` run through cli::run against the sum of
// its stages timed one by one. A whole run well above the sum would mean a
// stage does its work twice or the driver copies what it should move.
//
// A machine shared with other work stretches wall time; every figure is also
// given in CPU time of this process (one thread, no child process without
// Git).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audit/analyze/analyze.h"
#include "audit/config/parse_config.h"
#include "audit/ingest/parse_extract.h"
#include "base/digest.h"
#include "base/os/fs.h"
#include "cli/run.h"
#include "gen/config_yaml.h"
#include "gen/extract_gen.h"
#include "render/generate.h"
#include "render/page.h"
#include "render/write.h"

namespace tallowmere::bench {
namespace {

constexpr std::size_t kEvents = 1'000'000;
constexpr std::string_view kVersion = "0123456789abcdef0123456789abcdef01234567";


// Input files on disk, and the report they give, built once.
struct Fixture {
  std::string dir;
  std::string extractPath;
  std::string configPath;
  std::string extractBytes;
  std::string configYaml;  // as a user would write it; the driver reads a file
  audit::Config config;
  audit::Extract extract;
  audit::Report report;
  std::string error;

  Fixture() {
    ExtractGenOptions o;
    o.events = kEvents;
    extractBytes = GenerateExtract(o);
    configYaml = ConfigYaml(GeneratedExtractConfig(o));
    auto made = base::os::MakeUniqueDir(std::filesystem::temp_directory_path().string(), "tm-bench-render-", 0700);
    if (!made) {
      error = made.error();
      return;
    }
    dir = *made;
    extractPath = base::os::JoinPath(dir, "extract.csv");
    configPath = base::os::JoinPath(dir, "tallowmere.yaml");
    if (auto w = base::os::WriteNewFile(extractPath, extractBytes, 0600); !w) error = w.error();
    if (auto w = base::os::WriteNewFile(configPath, configYaml, 0600); !w) error = w.error();
    auto parsedConfig = audit::ParseConfig(configYaml);
    if (!parsedConfig) {
      error = "config: " + parsedConfig.error();
      return;
    }
    config = std::move(*parsedConfig);
    auto parsed = audit::ParseExtract(extractBytes, config);
    if (!parsed) {
      error = "extract: " + parsed.error();
      return;
    }
    extract = std::move(*parsed);
    report = audit::Analyze(extract, {}, false, config);
  }
  ~Fixture() {
    if (!dir.empty()) (void)base::os::RemoveAll(dir);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  double windowSeconds() const {
    return (report.Coverage.Window.End - report.Coverage.Window.Start).Seconds();
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

// A path inside the fixture's directory where nothing exists yet.
std::string freshOut(const Fixture& f, std::string_view stem) {
  static std::uint64_t counter = 0;
  return base::os::JoinPath(f.dir, std::string(stem) + std::to_string(++counter));
}

void BM_RenderPage(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const std::string inputHash = base::digest(f.extractBytes);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto page = render::RenderPage(f.report, f.extract.Metadata, kVersion, inputHash, f.windowSeconds());
    if (!page) {
      state.SkipWithError(page.error().c_str());
      return;
    }
    bytes = page->size();
    benchmark::DoNotOptimize(page);
    state.PauseTiming();
    { auto gone = std::move(page); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["html_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["findings"] = static_cast<double>(f.report.Findings.size());
}
BENCHMARK(BM_RenderPage)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Generate(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto files = render::Generate(f.extract.Metadata, f.extractBytes, f.configYaml, kVersion, f.report, "");
    if (!files) {
      state.SkipWithError(files.error().c_str());
      return;
    }
    bytes = 0;
    for (const auto& [name, content] : *files) bytes += content.size();
    benchmark::DoNotOptimize(files);
    state.PauseTiming();
    { auto gone = std::move(files); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_Generate)->Iterations(3)->Unit(benchmark::kMillisecond);

// Wall and CPU time of one stretch of work, in milliseconds.
struct Clock {
  std::chrono::steady_clock::time_point wall0 = std::chrono::steady_clock::now();
  double cpu0 = cpuMs();

  static double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
  }
  // Adds the time since the last lap to wall and cpu, and starts the next.
  void lap(double& wall, double& cpu) {
    const auto now = std::chrono::steady_clock::now();
    const double c = cpuMs();
    wall += std::chrono::duration<double, std::milli>(now - wall0).count();
    cpu += c - cpu0;
    wall0 = now;
    cpu0 = c;
  }
};

enum Stage { kRead, kParseConfig, kParseExtract, kAnalyze, kGenerate, kWrite, kFree, kStages };
constexpr const char* kStageNames[kStages] = {"read",     "parse_config", "parse_extract", "analyze",
                                              "generate", "write",        "free"};

// Each iteration runs the stages of a run one by one as the driver does, then
// the whole run through cli::run; the benchmark's own time is the whole run's.
// "free" is the release of everything a run holds at its end, which the
// whole run pays as well. Output directories are removed outside the timing.
void BM_WholeRunVersusStages(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  double wall[kStages] = {}, cpu[kStages] = {};
  double wholeWall = 0, wholeCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string stagesOut = freshOut(f, "stages-");
    const std::string runOut = freshOut(f, "run-");
    {
      Clock clock;
      auto configBytes = base::os::ReadFile(f.configPath);
      auto extractBytes = base::os::ReadFile(f.extractPath);
      clock.lap(wall[kRead], cpu[kRead]);
      if (!configBytes || !extractBytes) {
        state.SkipWithError("cannot read the inputs");
        return;
      }
      auto config = audit::ParseConfig(*configBytes);
      clock.lap(wall[kParseConfig], cpu[kParseConfig]);
      if (!config) {
        state.SkipWithError(config.error().c_str());
        return;
      }
      auto extract = audit::ParseExtract(*extractBytes, *config);
      clock.lap(wall[kParseExtract], cpu[kParseExtract]);
      if (!extract) {
        state.SkipWithError(extract.error().c_str());
        return;
      }
      const std::vector<audit::Commit> commits;
      auto report = std::make_unique<audit::Report>(audit::Analyze(*extract, commits, false, *config));
      clock.lap(wall[kAnalyze], cpu[kAnalyze]);
      auto files = render::Generate(extract->Metadata, *extractBytes, *configBytes, kVersion, *report, "");
      clock.lap(wall[kGenerate], cpu[kGenerate]);
      if (!files) {
        state.SkipWithError(files.error().c_str());
        return;
      }
      auto written = render::Write(stagesOut, *files);
      clock.lap(wall[kWrite], cpu[kWrite]);
      if (!written) {
        state.SkipWithError(written.error().c_str());
        return;
      }
      // In the driver's order of destruction.
      { auto gone = std::move(files); }
      report.reset();
      { auto gone = std::move(extract); }
      { auto gone = std::move(config); }
      { auto gone = std::move(extractBytes); }
      { auto gone = std::move(configBytes); }
      clock.lap(wall[kFree], cpu[kFree]);
    }
    std::ostringstream out, err;
    const std::vector<std::string> args = {"report", "--extract", f.extractPath, "--config", f.configPath,
                                           "--out",  runOut};
    state.ResumeTiming();

    Clock clock;
    const int status = cli::run(args, out, err);
    clock.lap(wholeWall, wholeCpu);

    state.PauseTiming();
    if (status != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    (void)base::os::RemoveAll(stagesOut);
    (void)base::os::RemoveAll(runOut);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  double sumWall = 0, sumCpu = 0;
  for (int s = 0; s < kStages; ++s) {
    state.counters[std::string(kStageNames[s]) + "_ms"] = wall[s] / n;
    state.counters[std::string(kStageNames[s]) + "_cpu_ms"] = cpu[s] / n;
    sumWall += wall[s];
    sumCpu += cpu[s];
  }
  state.counters["stages_ms"] = sumWall / n;
  state.counters["stages_cpu_ms"] = sumCpu / n;
  state.counters["whole_ms"] = wholeWall / n;
  state.counters["whole_cpu_ms"] = wholeCpu / n;
  state.counters["whole_over_stages"] = wholeWall / sumWall;
  state.counters["whole_over_stages_cpu"] = wholeCpu / sumCpu;
}
BENCHMARK(BM_WholeRunVersusStages)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallowmere::bench
