// The output side on a generated one-million-event extract in Europe/Paris,
// analysed without Git: Generate into memory and into a new directory (bytes
// of output per second), then a whole `report` run through cli::run with the
// time of each of its stages as the run reports them. A whole run well above
// the sum of its stages would mean that the start or the end of a run costs
// what it should not.
//
// A machine shared with other work stretches wall time; every figure is also
// given in CPU time of this process, all its threads included.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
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
#include "render/memory_output.h"
#include "render/output_directory.h"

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
    auto write = [&](const std::string& path, std::string_view bytes) {
      base::os::NewFile file;
      base::Status written = file.Create(path, 0600);
      if (written) written = file.Append(bytes);
      if (written) written = file.Close();
      if (!written) error = written.error();
    };
    write(extractPath, extractBytes);
    write(configPath, configYaml);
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
    report = audit::Analysis(extract, false, config).Finish({});
  }
  ~Fixture() {
    if (!dir.empty()) (void)base::os::RemoveAll(dir);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  render::InputDigests inputs() const { return {base::digest(extractBytes), base::digest(configYaml)}; }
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

// Generate into memory: the rendering alone, without the file system.
void BM_Generate(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const render::InputDigests inputs = f.inputs();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto files = std::make_unique<render::MemoryOutput>();
    if (auto made = render::Generate(f.extract.Metadata, inputs, kVersion, f.report, "", *files); !made) {
      state.SkipWithError(made.error().c_str());
      return;
    }
    bytes = 0;
    for (const render::Output file : render::kOutputs) bytes += (*files)[file].size();
    state.PauseTiming();
    files.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["findings"] = static_cast<double>(f.report.Findings.size());
}
BENCHMARK(BM_Generate)->Iterations(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Generate into a new output directory, as a run publishes it.
void BM_GeneratePublished(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const render::InputDigests inputs = f.inputs();
  for (auto _ : state) {
    const std::string out = freshOut(f, "published-");
    {
      render::OutputDirectory directory(out);
      if (auto made = render::Generate(f.extract.Metadata, inputs, kVersion, f.report, "", directory); !made) {
        state.SkipWithError(made.error().c_str());
        return;
      }
    }
    state.PauseTiming();
    (void)base::os::RemoveAll(out);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GeneratePublished)->Iterations(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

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

// Whole runs through cli::run, each stage timed from the run's stage table.
// Output directories are removed outside the timing.
void BM_WholeRunByStage(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::map<std::string, double, std::less<>> stages;  // name -> wall ms
  double wholeWall = 0, wholeCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string runOut = freshOut(f, "run-");
    std::ostringstream out, err;
    const std::vector<std::string> args = {"report", "--extract", f.extractPath, "--config", f.configPath,
                                           "--out",  runOut};
    state.ResumeTiming();

    Clock whole;
    cli::StageTable table;
    const int status = cli::run(args, out, err, table);
    whole.lap(wholeWall, wholeCpu);
    for (std::size_t i = 0; i < cli::kStages.size(); ++i) {
      const cli::StageTable::Reading r = table.Read(static_cast<cli::StageId>(i));
      if (r.state == cli::StageTable::State::Ended) {
        stages[std::string(cli::kStages[i].name)] += std::chrono::duration<double, std::milli>(r.ended - r.begun).count();
      }
    }

    state.PauseTiming();
    if (status != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    (void)base::os::RemoveAll(runOut);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  double sumWall = 0;
  for (const auto& [name, wall] : stages) {
    std::string key = name;
    for (char& c : key) c = c == ' ' ? '_' : c;
    state.counters[key + "_ms"] = wall / n;
    sumWall += wall;
  }
  state.counters["whole_ms"] = wholeWall / n;
  state.counters["whole_cpu_ms"] = wholeCpu / n;
  state.counters["whole_over_stages"] = wholeWall / sumWall;
}
BENCHMARK(BM_WholeRunByStage)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallowmere::bench
