// One `report` run through the driver, each stage timed as the run reports
// its end and followed by the process's resident and peak resident memory,
// so that the end-to-end figures of run.sh can be taken apart. With a clone,
// the stages before "read history" run while git does: their times overlap.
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
  std::vector<std::string> args = {"report", "--extract", argv[1], "--config", argv[2], "--out", argv[argc - 1]};
  if (argc == 5) args.insert(args.end(), {"--repo", argv[3]});
  const auto start = Clock::now();
  Stages s;
  std::ostringstream out, err;
  cli::StageObserver observer;
  observer.ends = [&](const cli::Stage& stage) { s.done(std::string(stage.name).c_str()); };
  const int status = cli::run(args, out, err, observer);
  if (status != 0) return fail(err.str());
  s.done("end of run");
  std::printf("%stotal %.3f s\n", out.str().c_str(), std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}
