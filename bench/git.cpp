// The Git loader's own cost: parsing the history output, LoadGit on a large
// generated clone against the single `git log` it replaces, read in slices
// (one per usable core) and by one log, and the cost of one merge tree
// lookup through the batch git child.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gen/cpu_time.h"
#include "audit/git/load_git.h"
#include "audit/git/parse_history.h"
#include "audit/git/run_git.h"
#include "audit/git/tree_lookup.h"
#include "base/os/process.h"

namespace {

namespace fs = std::filesystem;
using tallowmere::audit::gitCommand;
namespace os = tallowmere::base::os;

std::string hexId(std::uint64_t n) { return fmt::format("{:040x}", n * 0x9E3779B97F4A7C15ull); }

// History output shaped like a real one: 40-digit ids, a few dozen authors,
// offsets, and one to four source paths per commit (some commits without).
std::string generatedHistory(int commits) {
  std::string out;
  out.reserve(static_cast<std::size_t>(commits) * 220);
  const char* statuses[] = {"M", "A", "D", "M"};
  for (int i = commits; i > 0; --i) {
    out += '\0';
    out += hexId(static_cast<std::uint64_t>(i));
    out += '\0';
    out += fmt::format("Developer{}@Example.COM", i % 37);
    out += '\0';
    out += fmt::format("2024-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}{}", 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                       (i * 7) % 60, i % 3 == 0 ? "+02:00" : (i % 3 == 1 ? "Z" : "-05:30"));
    out += '\0';
    if (i > 1) out += hexId(static_cast<std::uint64_t>(i - 1));
    out += '\0';
    const int paths = i % 5;
    for (int p = 0; p < paths; ++p) {
      if (p == 0) out += '\n';
      out += statuses[(i + p) % 4];
      out += '\0';
      out += fmt::format("src/qrpglesrc/module{:03d}/ORD{:05d}.SQLRPGLE", (i + p) % 211, (i * 31 + p) % 20000);
      out += '\0';
    }
  }
  return out;
}

void BM_ParseHistory(benchmark::State& state) {
  const std::string out = generatedHistory(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto parsed = tallowmere::audit::parseHistory(out);
    if (!parsed.ok()) state.SkipWithError(parsed.error().c_str());
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
  state.counters["commits"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ParseHistory)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A clone of 50,000 linear commits made with fast-import, each changing one
// to three of 2,000 files, built once per run and removed at exit.
class GeneratedClone {
 public:
  static constexpr int kCommits = 50000;

  GeneratedClone() {
    std::string templ = (fs::temp_directory_path() / "tm-bench-git-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) return;
    dir_ = templ;
    if (!git({"init", "-q", "-b", "main", dir_.string()}, {})) return;
    std::string stream;
    stream.reserve(static_cast<std::size_t>(kCommits) * 300);
    for (int i = 1; i <= kCommits; ++i) {
      const long when = 1700000000L + i * 600L;
      stream +=
          fmt::format("commit refs/heads/main\nmark :{}\nauthor Dev <dev{}@Example.com> {} +0000\n", i, i % 37, when);
      stream += fmt::format("committer Dev <dev@example.com> {} +0200\ndata 7\ncommit\n", when + 60);
      if (i > 1) stream += fmt::format("from :{}\n", i - 1);
      for (int p = 0; p <= i % 3; ++p) {
        const std::string body = fmt::format("revision {} of {}\n", i, p);
        stream += fmt::format("M 100644 inline src/mod{:02d}/PGM{:04d}.rpgle\ndata {}\n{}\n", (i + p) % 40,
                              (i * 13 + p) % 2000, body.size(), body);
      }
    }
    ok_ = git({"-C", dir_.string(), "fast-import", "--quiet"}, stream) &&
          git({"-C", dir_.string(), "reset", "-q", "--hard", "main"}, {});
  }
  ~GeneratedClone() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  std::string path() const { return dir_.string(); }

 private:
  // fast-import reads its stream from standard input, which the process
  // module keeps empty; a file redirected by the shell serves instead.
  bool git(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> all = args;
    if (!input.empty()) {
      const fs::path file = dir_ / ".." / (dir_.filename().string() + ".stream");
      FILE* f = std::fopen(file.c_str(), "wb");
      if (f == nullptr) return false;
      std::fwrite(input.data(), 1, input.size(), f);
      std::fclose(f);
      std::string cmd = "exec git";
      for (const std::string& a : args) cmd += " '" + a + "'";
      cmd += " < '" + file.string() + "'";
      const os::ProcessResult r = os::RunProcess({"sh", {"-c", cmd}, os::Environ()});
      fs::remove(file);
      return r.Succeeded();
    }
    return os::RunProcess({"git", all, os::Environ()}).Succeeded();
  }

  fs::path dir_;
  bool ok_ = false;
};


GeneratedClone& clone() {
  static GeneratedClone c;
  return c;
}

void BM_LoadGit(benchmark::State& state) {
  GeneratedClone& c = clone();
  if (!c.ok()) {
    state.SkipWithError("could not generate the clone");
    return;
  }
  std::size_t commits = 0;
  const double cpu0 = tallowmere::bench::CpuSecondsWithChildren();
  for (auto _ : state) {
    auto h = tallowmere::audit::LoadGit(c.path(), tallowmere::base::kRunPlan);
    if (!h.ok()) {
      state.SkipWithError(h.error().c_str());
      break;
    }
    commits = h->Commits.size();
    benchmark::DoNotOptimize(h);
  }
  state.counters["commits"] = static_cast<double>(commits);
  state.counters["cpu_s_with_git"] =
      (tallowmere::bench::CpuSecondsWithChildren() - cpu0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadGit)->Unit(benchmark::kMillisecond)->Iterations(5);

// The history step alone, with the same arguments and environment.
os::Command singleLog(const std::string& repo) {
  const os::ProcessResult head =
      os::RunProcess({"git", {"-C", repo, "rev-parse", "--verify", "HEAD^{commit}"}, os::Environ()});
  const std::string id = head.output.substr(0, 40);
  return gitCommand(repo, {"log", "--name-status", "-z", "--format=%x00%H%x00%ae%x00%cI%x00%P",
                           "--no-show-signature", "--no-renames", "--no-ext-diff", "--no-textconv",
                           "--diff-merges=first-parent", id, "--"});
}

void BM_GitLogAlone(benchmark::State& state) {
  GeneratedClone& c = clone();
  if (!c.ok()) {
    state.SkipWithError("could not generate the clone");
    return;
  }
  const os::Command log = singleLog(c.path());
  std::size_t bytes = 0;
  const double cpu0 = tallowmere::bench::CpuSecondsWithChildren();
  for (auto _ : state) {
    const os::ProcessResult r = os::RunProcess(log);
    if (!r.Succeeded()) {
      state.SkipWithError("git log failed");
      break;
    }
    bytes = r.output.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
  state.counters["cpu_s_with_git"] =
      (tallowmere::bench::CpuSecondsWithChildren() - cpu0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GitLogAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// LoadGit (the run's plan: one slice per usable core) and LoadGit with
// one log, each against the single git log, in turns within each iteration,
// so that a machine shared with other work weighs on all three alike. The
// counters are the medians of the iterations and their ratios to the log's.
void BM_LoadGitAgainstTheLog(benchmark::State& state) {
  GeneratedClone& c = clone();
  if (!c.ok()) {
    state.SkipWithError("could not generate the clone");
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
  const os::Command log = singleLog(c.path());
  const tallowmere::base::RunPlan& sliced = tallowmere::base::kRunPlan;
  tallowmere::base::RunPlan oneLog;
  oneLog.historySlices = 1;
  std::vector<double> logs, loads, singles;
  for (auto _ : state) {
    auto t = Clock::now();
    if (!os::RunProcess(log).Succeeded()) {
      state.SkipWithError("git log failed");
      break;
    }
    logs.push_back(seconds(t));
    t = Clock::now();
    auto h = tallowmere::audit::LoadGit(c.path(), sliced);
    loads.push_back(seconds(t));
    t = Clock::now();
    auto one = tallowmere::audit::LoadGit(c.path(), oneLog);
    singles.push_back(seconds(t));
    if (!h.ok() || !one.ok()) {
      state.SkipWithError(h.ok() ? one.error().c_str() : h.error().c_str());
      break;
    }
  }
  const double log_s = median(logs);
  state.counters["slices"] = static_cast<double>(tallowmere::audit::HistorySlices(sliced));
  state.counters["log_s"] = log_s;
  state.counters["load_s"] = median(loads);
  state.counters["one_log_load_s"] = median(singles);
  state.counters["load_per_log"] = log_s > 0 ? median(loads) / log_s : 0;
  state.counters["one_log_load_per_log"] = log_s > 0 ? median(singles) / log_s : 0;
}
BENCHMARK(BM_LoadGitAgainstTheLog)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Merge-like lookups on the generated clone: for 2,000 commits spread over
// the history, three paths each (the ones the commit changed, in three
// directories below the root), in the commit and then in its parent, whose
// trees are mostly the same, as a merge's and its parents' are. Each
// iteration starts a fresh child with an empty cache, so the start is paid
// once per 12,000 lookups, as in a run.
void BM_TreeLookup(benchmark::State& state) {
  GeneratedClone& c = clone();
  if (!c.ok()) {
    state.SkipWithError("could not generate the clone");
    return;
  }
  const os::ProcessResult list = os::RunProcess({"git", {"-C", c.path(), "rev-list", "main"}, os::Environ()});
  std::vector<std::string> ids;
  for (std::size_t pos = 0; pos + 41 <= list.output.size(); pos += 41) ids.push_back(list.output.substr(pos, 40));
  if (ids.size() != static_cast<std::size_t>(GeneratedClone::kCommits)) {
    state.SkipWithError("could not list the commits");
    return;
  }
  using Lookup = tallowmere::audit::TreeLookup::Query;
  std::vector<Lookup> lookups;
  for (std::size_t j = 0; j + 1 < ids.size() && lookups.size() < 12000; j += 20) {
    const int i = GeneratedClone::kCommits - static_cast<int>(j);  // fast-import's number of ids[j]
    for (int p = 0; p < 3; ++p) {
      const std::string path = fmt::format("src/mod{:02d}/PGM{:04d}.rpgle", (i + p) % 40, (i * 13 + p) % 2000);
      lookups.push_back({ids[j], path});
      lookups.push_back({ids[j + 1], path});
    }
  }
  std::size_t found = 0;
  const double cpu0 = tallowmere::bench::CpuSecondsWithChildren();
  for (auto _ : state) {
    tallowmere::audit::TreeLookup lookup(c.path());
    found = 0;
    // As LoadGit asks: the objects of a batch of lookups first, then the lookups.
    for (std::size_t from = 0; from < lookups.size(); from += 512) {
      const std::vector<Lookup> batch(lookups.begin() + static_cast<std::ptrdiff_t>(from),
                                      lookups.begin() + static_cast<std::ptrdiff_t>(std::min(lookups.size(), from + 512)));
      if (auto fetched = lookup.Prefetch(batch); !fetched.ok()) {
        state.SkipWithError(fetched.error().c_str());
        return;
      }
      for (const Lookup& l : batch) {
        auto id = lookup.ObjectId(l.commit, l.path);
        if (!id.ok()) {
          state.SkipWithError(id.error().c_str());
          return;
        }
        found += id->empty() ? 0 : 1;
      }
    }
    if (auto closed = lookup.Close(); !closed.ok()) state.SkipWithError(closed.error().c_str());
  }
  state.counters["lookups"] = static_cast<double>(lookups.size());
  state.counters["found"] = static_cast<double>(found);
  // Ours and git's processor time: what a busy machine inflates less than
  // the wall time.
  state.counters["us_cpu_per_lookup"] = (tallowmere::bench::CpuSecondsWithChildren() - cpu0) * 1e6 /
                                        static_cast<double>(state.iterations() * lookups.size());
  state.counters["us_per_lookup"] = benchmark::Counter(static_cast<double>(lookups.size()) / 1e6,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_TreeLookup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
