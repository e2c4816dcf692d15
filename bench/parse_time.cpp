// Timestamps are read once per extract row, so parseTime's throughput bounds
// the reader's. Each benchmark cycles through a few thousand distinct texts
// of one form spread over a year, so that zone lookups do not always hit the
// same transition.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "audit/ingest/parse_time.h"
#include "base/zone.h"

namespace {

using tallowmere::audit::parseTime;

enum class Form { kIsoLocal, kDb2, kIsoOffset };

cctz::time_zone loadZone(const char* name) {
  auto z = tallowmere::base::LoadZone(name);
  if (!z.ok()) std::abort();
  return *z;
}

// Texts that parse in the zone: readings inside a clock change are left out,
// as a real extract has (almost) none.
std::vector<std::string> texts(Form form, const cctz::time_zone& zone) {
  std::mt19937_64 rng(20240301);
  std::uniform_int_distribution<std::int64_t> second(0, 366LL * 86400 - 1);
  std::uniform_int_distribution<int> micros(0, 999999);
  const cctz::civil_second start(2024, 1, 1, 0, 0, 0);
  std::vector<std::string> out;
  while (out.size() < 4096) {
    const cctz::civil_second cs = start + second(rng);
    const int us = micros(rng);
    std::string text;
    switch (form) {
      case Form::kIsoLocal:
        text = fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}.{:06d}", cs.year(), cs.month(), cs.day(),
                           cs.hour(), cs.minute(), cs.second(), us);
        break;
      case Form::kDb2:
        text = fmt::format("{:04d}-{:02d}-{:02d}-{:02d}.{:02d}.{:02d}.{:06d}", cs.year(), cs.month(), cs.day(),
                           cs.hour(), cs.minute(), cs.second(), us);
        break;
      case Form::kIsoOffset:
        text = fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.{:06d}+01:00", cs.year(), cs.month(), cs.day(),
                           cs.hour(), cs.minute(), cs.second(), us);
        break;
    }
    if (parseTime(text, zone).ok()) out.push_back(std::move(text));
  }
  return out;
}

void run(benchmark::State& state, Form form, const char* zoneName) {
  const cctz::time_zone zone = loadZone(zoneName);
  const std::vector<std::string> input = texts(form, zone);
  std::size_t i = 0;
  for (auto _ : state) {
    auto t = parseTime(input[i], zone);
    benchmark::DoNotOptimize(t);
    i = (i + 1) % input.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_IsoLocalParis(benchmark::State& s) { run(s, Form::kIsoLocal, "Europe/Paris"); }
void BM_Db2Paris(benchmark::State& s) { run(s, Form::kDb2, "Europe/Paris"); }
void BM_IsoOffsetParis(benchmark::State& s) { run(s, Form::kIsoOffset, "Europe/Paris"); }
void BM_IsoLocalUtc(benchmark::State& s) { run(s, Form::kIsoLocal, "UTC"); }

// Readings inside the autumn change take the slow path of six more lookups
// and an error message.
void BM_AmbiguousParis(benchmark::State& state) {
  const cctz::time_zone zone = loadZone("Europe/Paris");
  for (auto _ : state) {
    auto t = parseTime("2024-10-27 02:30:00.000000", zone);
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_IsoLocalParis);
BENCHMARK(BM_Db2Paris);
BENCHMARK(BM_IsoOffsetParis);
BENCHMARK(BM_IsoLocalUtc);
BENCHMARK(BM_AmbiguousParis);
