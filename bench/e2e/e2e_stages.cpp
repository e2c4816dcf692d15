// The stages of one `report` run, in the driver's order, each timed and
// followed by the process's resident and peak resident memory, so that the
// end-to-end figures of run.sh can be taken apart.
//   e2e_stages EXTRACT CONFIG [REPO] OUT

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gen/cpu_time.h"
#include "audit/analyze/analyze.h"
#include "audit/config/parse_config.h"
#include "audit/git/load_git.h"
#include "audit/ingest/parse_extract.h"
#include "base/deferred.h"
#include "base/digest.h"
#include "base/os/fs.h"
#include "base/os/memory.h"
#include "cli/run.h"
#include "cli/revision.h"
#include "render/publish_report.h"

namespace {

using namespace tallowmere;
using Clock = std::chrono::steady_clock;


// VmRSS and VmHWM of this process, in MB.
void memory(long& rss, long& peak) {
  std::ifstream status("/proc/self/status");
  std::string line;
  rss = peak = -1;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stol(line.substr(6)) / 1024;
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6)) / 1024;
  }
}

class Stages {
 public:
  void done(const char* name) {
    const auto now = Clock::now();
    long rss = 0;
    long peak = 0;
    memory(rss, peak);
    const double cpu = bench::CpuSecondsWithChildren();
    std::printf("%-14s %8.3f s wall %8.3f s cpu %7ld MB rss %7ld MB peak\n", name,
                std::chrono::duration<double>(now - last_).count(), cpu - lastCpu_, rss, peak);
    std::fflush(stdout);
    last_ = Clock::now();
    lastCpu_ = bench::CpuSecondsWithChildren();
  }

 private:
  Clock::time_point last_ = Clock::now();
  double lastCpu_ = bench::CpuSecondsWithChildren();
};

int fail(const std::string& message) {
  std::fprintf(stderr, "e2e_stages: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return fail("usage: e2e_stages EXTRACT CONFIG [REPO] OUT");
  const std::string extractPath = argv[1];
  const std::string configPath = argv[2];
  const std::string repo = argc == 5 ? argv[3] : "";
  const std::string out = argv[argc - 1];
  const auto start = Clock::now();
  Stages s;

  auto configBytes = base::os::ReadFile(configPath);
  if (!configBytes) return fail(configBytes.error());
  auto config = audit::ParseConfig(*configBytes);
  if (!config) return fail(config.error());
  const auto extractSize = base::os::FileSize(extractPath);
  base::os::ReserveHeap(cli::HeapForExtract(extractSize ? *extractSize : 0));
  s.done("config");

  auto extractBytes = base::os::ReadFile(extractPath);
  if (!extractBytes) return fail(extractBytes.error());
  s.done("read extract");
  // As the driver does: the inputs are hashed on a second thread while the
  // extract is parsed (above its threshold), and taken by Generate.
  base::Deferred<render::InputDigests> digests(extractBytes->size() >= cli::kBytesForASecondThread,
                                               [&](std::stop_token) {
                                                 return render::InputDigests{base::digest(*extractBytes),
                                                                             base::digest(*configBytes)};
                                               });
  auto extract = audit::ParseExtract(*extractBytes, *config);
  if (!extract) return fail(extract.error());
  const render::InputDigests inputDigests = digests.Take();
  std::string().swap(*extractBytes);
  s.done("ParseExtract");

  audit::GitHistory history;
  if (!repo.empty()) {
    auto loaded = audit::LoadGit(repo);
    if (!loaded) return fail(loaded.error());
    history = std::move(*loaded);
    s.done("LoadGit");
  }

  auto report = std::make_unique<audit::Report>(audit::Analyze(*extract, history.Commits, !repo.empty(), *config));
  s.done("Analyze");
  std::vector<audit::AuditEvent>().swap(extract->Events);  // as the driver does
  // As the driver does: the files are made straight into the staging
  // directory and published.
  if (auto written = render::PublishReport(out, extract->Metadata, inputDigests, cli::kBuildRevision, *report,
                                           history.Head);
      !written) {
    return fail(written.error());
  }
  s.done("PublishReport");
  const std::int64_t events = report->EventCount;
  const std::size_t findings = report->Findings.size();
  report.reset();
  s.done("report freed");

  std::printf("events %lld, commits %zu, findings %zu, total %.3f s\n", static_cast<long long>(events),
              history.Commits.size(), findings, std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}
