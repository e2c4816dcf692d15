// One `report` run through the driver, then each stage's start and length as
// the run's stage table recorded them and the process's resident and peak
// resident memory, so that the end-to-end figures of run.sh can be taken
// apart. With a clone, the extract's stages run while git does: their times
// overlap.
//   e2e_stages EXTRACT CONFIG [REPO] OUT

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gen/cpu_time.h"
#include "cli/run.h"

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

int fail(const std::string& message) {
  std::fprintf(stderr, "e2e_stages: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return fail("usage: e2e_stages EXTRACT CONFIG [REPO] OUT");
  std::vector<std::string> args = {"report", "--extract", argv[1], "--config", argv[2], "--out", argv[argc - 1]};
  if (argc == 5) args.insert(args.end(), {"--repo", argv[3]});
  const auto start = Clock::now();
  cli::StageTable stages;
  std::ostringstream out, err;
  const int status = cli::run(args, out, err, stages);
  const auto end = Clock::now();
  if (status != 0) return fail(err.str());
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  for (std::size_t i = 0; i < cli::kStages.size(); ++i) {
    const cli::StageTable::Reading r = stages.Read(static_cast<cli::StageId>(i));
    if (r.state != cli::StageTable::State::Ended) continue;
    std::printf("%-24s from %8.3f s %8.3f s wall\n", std::string(cli::kStages[i].name).c_str(),
                seconds(r.begun - start), seconds(r.ended - r.begun));
  }
  long rss = 0;
  long peak = 0;
  memory(rss, peak);
  std::printf("%stotal %.3f s wall %.3f s cpu %ld MB rss %ld MB peak\n", out.str().c_str(), seconds(end - start),
              bench::CpuSecondsWithChildren(), rss, peak);
  return 0;
}
