// The real program interrupted by SIGINT, SIGTERM and SIGHUP at moments
// spread over a run: whatever the moment, it leaves either nothing (and says
// "error: interrupted", killed by that signal) or the complete output
// directory, never a staging directory or a git child.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "audit/git/git_fixture.h"
#include "base/digest.h"
#include "cli/run_fixture.h"
#include "support/spawn.h"

namespace tallowmere::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The program started on its own, its two streams going to files.
struct Started {
  pid_t pid = -1;
  fs::path out, err;
};

Started start(const std::vector<std::string>& args, const fs::path& streams, const std::vector<std::string>& env) {
  Started s;
  s.out = streams.string() + ".out";
  s.err = streams.string() + ".err";
  s.pid = SpawnProgram(args, Sink::File(s.out.string()), Sink::File(s.err.string()), env);
  return s;
}

// Whether the process catches SIGINT yet, read from /proc: the moment from
// which an interrupt meets the program's own handling rather than the
// default action. Also true once the process has ended (nothing to wait for).
bool catchesInterrupts(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return true;
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    return (caught >> (SIGINT - 1) & 1U) != 0;
  }
  return true;
}

bool procAvailable() {
  return ReadFileBytes("/proc/self/status").find("SigCgt:") != std::string::npos;
}

// Waits until the started program handles interrupts; false if that never
// comes within a minute (a hung start, reported by the caller).
bool waitUntilHandling(pid_t pid) {
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  while (!catchesInterrupts(pid)) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// What a run left: "nothing", "complete" or a description of the fault.
// Nothing: killed by the signal, having said so, and no trace beside the
// target. Complete: the four files, each output matching the manifest's
// digest, no staging directory, and either a normal end or (interrupted
// after publication) the signal's.
std::string outcome(const Started& run, int status, int signal, const fs::path& target) {
  const fs::path parent = target.parent_path();
  const std::string err = ReadFileBytes(run.err);
  const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == signal;
  const bool cleanExit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ostringstream fault;
  if (!StagingDirs(parent).empty()) fault << "staging directory left: " << StagingDirs(parent)[0] << "; ";
  if (!fs::exists(target)) {
    if (!killed) fault << "not killed by signal " << signal << " (status " << status << "); ";
    if (err != "error: interrupted\n") fault << "stderr " << ::testing::PrintToString(err) << "; ";
    return fault.str().empty() ? "nothing" : fault.str();
  }
  if (Entries(target) != kFourOutputs) fault << "target holds " << ::testing::PrintToString(Entries(target)) << "; ";
  const std::string manifest = ReadFileBytes(target / "manifest.json");
  for (const char* name : {"findings.csv", "report.html", "summary.json"}) {
    const std::string entry = "\"" + std::string(name) + "\": \"" + base::digest(ReadFileBytes(target / name)) + "\"";
    if (manifest.find(entry) == std::string::npos) fault << name << " does not match the manifest; ";
  }
  if (!(cleanExit && err.empty()) && !(killed && err == "error: interrupted\n")) {
    fault << "published, but status " << status << " and stderr " << ::testing::PrintToString(err) << "; ";
  }
  return fault.str().empty() ? "complete" : fault.str();
}

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!procAvailable()) GTEST_SKIP() << "needs /proc to tell when the program handles interrupts";
  }
};

TEST_F(InterruptTest, LeavesNothingOrTheCompleteDirectoryWhateverTheMoment) {
  TempDir dir;
  const std::string e = dir.Write("extract.csv", LargeExtract(20000));
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);
  const std::vector<std::string> env = OwnEnvironment();
  int runs = 0;
  auto report = [&](const fs::path& target) {
    return start({"report", "--extract", e, "--config", c, "--out", target.string()},
                 dir.path() / ("streams" + std::to_string(runs++)), env);
  };

  // One run to its end gives the length of the moments to spread.
  fs::create_directories(dir.path() / "whole");
  const Started whole = report(dir.path() / "whole" / "out");
  ASSERT_GT(whole.pid, 0);
  ASSERT_TRUE(waitUntilHandling(whole.pid));
  const auto handling = Clock::now();
  const int wholeStatus = WaitForProgram(whole.pid);
  const auto length = Clock::now() - handling;
  ASSERT_EQ(outcome(whole, wholeStatus, 0, dir.path() / "whole" / "out"), "complete");

  // Moments from the start of the handling to the end of the run, then
  // moments after the staging directory has appeared, while its files are
  // half written: the window a spread of moments may miss.
  struct Strike {
    int signal;
    std::optional<double> ofLength;             // a fraction of the run
    std::chrono::microseconds afterStaging{0};  // or this long after staging began
  };
  std::vector<Strike> strikes;
  const int spread = 7;
  for (int i = 0; i < spread; ++i) {
    strikes.push_back({i == 3 ? SIGHUP : (i % 2 == 0 ? SIGINT : SIGTERM), double(i) / (spread - 1), {}});
  }
  strikes.push_back({SIGINT, std::nullopt, std::chrono::microseconds(0)});
  strikes.push_back({SIGTERM, std::nullopt, std::chrono::microseconds(1000)});
  strikes.push_back({SIGINT, std::nullopt, std::chrono::microseconds(5000)});

  int removedStaging = 0;
  auto strikeOnce = [&](const Strike& strike, std::size_t i) {
    const fs::path parent = dir.path() / ("p" + std::to_string(i));
    fs::create_directories(parent);
    const fs::path target = parent / "out";
    const Started run = report(target);
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(waitUntilHandling(run.pid)) << i;
    bool sawStaging = false;
    int status = 0;
    bool ended = false;
    if (strike.ofLength) {
      std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(length * *strike.ofLength));
    } else {
      while (!(sawStaging = !StagingDirs(parent).empty()) && !fs::exists(target)) {
        if ((ended = ::waitpid(run.pid, &status, WNOHANG) == run.pid)) break;
        std::this_thread::yield();
      }
      std::this_thread::sleep_for(strike.afterStaging);
    }
    if (!ended) {
      ::kill(run.pid, strike.signal);  // a run that has ended already is still unreaped
      status = WaitForProgram(run.pid);
    }
    const std::string result = outcome(run, status, strike.signal, target);
    EXPECT_TRUE(result == "nothing" || result == "complete") << "strike " << i << ": " << result;
    if (sawStaging && result == "nothing") ++removedStaging;
  };
  for (std::size_t i = 0; i < strikes.size(); ++i) strikeOnce(strikes[i], i);
  // A loaded machine may let a whole publication pass between two looks at
  // the directory: a few more tries at the first moment after staging.
  for (std::size_t i = strikes.size(); removedStaging == 0 && i < strikes.size() + 5; ++i) {
    strikeOnce({SIGINT, std::nullopt, std::chrono::microseconds(0)}, i);
  }
  // The staging directory was there when the signal went, and is gone.
  EXPECT_GT(removedStaging, 0);
}

TEST_F(InterruptTest, EndsTheGitChildren) {
  Scratch bin;
  const fs::path pids = bin.path() / "pids";
  // Every git answers only after a long sleep, in place of the shell so that
  // the recorded id is the sleeping process.
  WriteScript(bin.path() / "git", "echo $$ >> '" + pids.string() + "'\nexec sleep 300\n");
  TempDir dir;
  fs::create_directories(dir.path() / "clone");
  const std::string e = dir.Write("extract.csv", ValidExtract().Build());
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);
  std::vector<std::string> env;
  for (const std::string& entry : OwnEnvironment()) {
    if (entry.rfind("PATH=", 0) != 0) env.push_back(entry);
  }
  env.push_back("PATH=" + bin.str() + ":/usr/bin:/bin");
  const fs::path target = dir.path() / "out";
  const Started run = start(
      {"report", "--extract", e, "--config", c, "--repo", (dir.path() / "clone").string(), "--out", target.string()},
      dir.path() / "streams", env);
  ASSERT_GT(run.pid, 0);

  const auto deadline = Clock::now() + std::chrono::minutes(1);
  while (ReadFileBytes(pids).empty() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  pid_t git = 0;
  std::istringstream(ReadFileBytes(pids)) >> git;
  ASSERT_GT(git, 0) << "git never started";
  ::kill(run.pid, SIGINT);
  const int status = WaitForProgram(run.pid);
  EXPECT_EQ(outcome(run, status, SIGINT, target), "nothing");

  // Gone, or a zombie waiting for init to reap what the program left it.
  auto running = [&] {
    const std::string text = ReadFileBytes("/proc/" + std::to_string(git) + "/stat");
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
  };
  const auto gone = Clock::now() + std::chrono::seconds(30);
  while (running() && Clock::now() < gone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(running()) << "git " << git << " still runs";
  if (running()) ::kill(git, SIGKILL);
}

}  // namespace
}  // namespace tallowmere::testing

#else

TEST(InterruptTest, LeavesNothingOrTheCompleteDirectoryWhateverTheMoment) {
  // Tried with wine 8.0: without a console GenerateConsoleCtrlEvent fails
  // (ERROR_INVALID_ACCESS); with one (AllocConsole, or a terminal) a CTRL_C
  // to the console's group is reported sent but reaches no handler, and a
  // CTRL_BREAK to a child's own group fails (ERROR_INVALID_HANDLE).
  GTEST_SKIP() << "sends POSIX signals; wine delivers no console control event to a child process";
}

#endif
