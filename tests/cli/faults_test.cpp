// Report runs hit by faults of their surroundings: a full output file system,
// a run killed while publishing, unreadable inputs and a `git` that dies in
// the middle of the history. Each ends with one error line and leaves no
// partial output directory behind.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef _WIN32
#include "base/os/windows/system.h"

#include "base/os/windows/wide.h"
#endif

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "audit/git/git_fixture.h"
#include "cli/run_fixture.h"
#include "support/spawn.h"

namespace tallowmere::testing {
namespace {

// A small tmpfs mounted for the scope, when the system lets the test mount.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    const std::string cmd = "mount -t tmpfs -o size=64k,mode=0700 tmpfs '" + dir_.string() + "' 2>/dev/null";
    mounted_ = std::system(cmd.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (!mounted_) return;
    const std::string cmd = "umount '" + dir_.string() + "' 2>/dev/null || umount -l '" + dir_.string() + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot unmount " << dir_;
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

TEST(Faults, OutputFileSystemFillsUpDuringPublication) {
  TempDir dir;
  const fs::path small = dir.path() / "small";
  SmallFileSystem tmpfs(small);
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root outside a restricting container)";

  const std::string e = dir.Write("extract.csv", LargeExtract(2000));
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);
  const fs::path target = small / "out";
  const RunResult r = RunCli({"report", "--extract", e, "--config", c, "--out", target.string()});
  ExpectOneErrorLine(r);
  EXPECT_NE(r.err.find("no space left on device"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(small.string() + "/.tallowmere-"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(Entries(small), std::vector<std::string>{});

  // The same run fits once the target is on a roomy file system.
  const fs::path roomy = dir.path() / "roomy";
  const RunResult ok = RunCli({"report", "--extract", e, "--config", c, "--out", roomy.string()});
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_GT(fs::file_size(roomy / "report.html"), 64U * 1024U);
}

TEST(Faults, StagingDirectoryOfAKilledRunIsNeitherRemovedNorReused) {
  TempDir dir;
  const fs::path parent = dir.path() / "evidence";
  fs::create_directories(parent / ".tallowmere-123");
  dir.Write("evidence/.tallowmere-123/report.html", "<html>half");
  dir.Write("evidence/.tallowmere-123/findings.csv", "kind,severity\n");

  const std::string e = dir.Write("extract.csv", ValidExtract().Build());
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);
  const RunResult r = RunCli({"report", "--extract", e, "--config", c, "--out", (parent / "march").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Entries(parent), (std::vector<std::string>{".tallowmere-123", "march"}));
  EXPECT_EQ(Entries(parent / "march"), kFourOutputs);
  EXPECT_EQ(Entries(parent / ".tallowmere-123"), (std::vector<std::string>{"findings.csv", "report.html"}));
  EXPECT_EQ(dir.Read("evidence/.tallowmere-123/report.html"), "<html>half");
  EXPECT_EQ(dir.Read("evidence/.tallowmere-123/findings.csv"), "kind,severity\n");

  // The leftover is no target either: naming it as --out is refused.
  const RunResult again =
      RunCli({"report", "--extract", e, "--config", c, "--out", (parent / ".tallowmere-123").string()});
  ExpectOneErrorLine(again);
  EXPECT_EQ(again.err,
            "error: output path exists: " + (parent / ".tallowmere-123").string() + "; choose a new --out directory\n");
}

#ifndef _WIN32
TEST(Faults, RunKilledDuringPublicationLeavesNoPartialTarget) {
  TempDir dir;
  const std::string e = dir.Write("extract.csv", LargeExtract(4000));
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);

  int caughtStaging = 0;
  // Publication takes a few milliseconds at most, so a kill may miss it;
  // try the delays again (a bounded number of times) until one strikes it.
  const std::vector<int> delaysMicros = {0, 0, 500, 2000, 10000};
  for (std::size_t attempt = 0; attempt < 4 * delaysMicros.size(); ++attempt) {
    if (attempt >= delaysMicros.size() && caughtStaging > 0) break;
    const fs::path parent = dir.path() / ("p" + std::to_string(attempt));
    fs::create_directories(parent);
    const fs::path target = parent / "out";
    const pid_t pid = SpawnProgram({"report", "--extract", e, "--config", c, "--out", target.string()},
                                   Sink::File("/dev/null"), Sink::File("/dev/null"));
    ASSERT_GT(pid, 0);

    // Wait for publication to begin (the staging directory appears), then
    // kill the run a little later.
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    while (StagingDirs(parent).empty() && !fs::exists(target)) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delaysMicros[attempt % delaysMicros.size()]));
    if (!ended) {
      ::kill(pid, SIGKILL);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }

    // Whatever the moment: the target is absent or complete, never partial.
    const std::vector<std::string> left = Entries(parent);
    const std::vector<std::string> staging = StagingDirs(parent);
    caughtStaging += staging.empty() ? 0 : 1;
    EXPECT_LE(staging.size(), 1U) << attempt;
    EXPECT_EQ(left.size(), staging.size() + (fs::exists(target) ? 1U : 0U)) << attempt;
    if (fs::exists(target)) {
      EXPECT_EQ(Entries(target), kFourOutputs) << attempt;
      EXPECT_TRUE(staging.empty()) << attempt;
    }
  }
  // At least one kill struck while the files were being staged.
  EXPECT_GT(caughtStaging, 0);
}
#else
TEST(Faults, RunKilledDuringPublicationLeavesNoPartialTarget) {
  GTEST_SKIP() << "the run is killed with a POSIX signal at a moment found by polling; wine's process "
                  "start is too slow for a kill to strike publication";
}
#endif

TEST(Faults, UnreadableInputNamesThePath) {
  TempDir dir;
  const std::string e = dir.Write("extract.csv", ValidExtract().Build());
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);
  const std::string folder = (dir.path() / "folder").string();
  fs::create_directories(folder);
  const std::string throughFile = e + "/x.csv";
  const std::string out = (dir.path() / "out").string();

  struct Case {
    std::string extract, config, line;
  };
  std::vector<Case> cases = {
      {e, folder, "error: read " + folder + ": is a directory\n"},
      {folder, c, "error: read " + folder + ": is a directory\n"},
  };
#ifdef _WIN32
  // A file in the place of a folder is a missing path to Windows.
  const std::string notFolder = base::os::windows::errorText(ERROR_PATH_NOT_FOUND);
#else
  const std::string notFolder = "not a directory";
#endif
  cases.push_back({e, throughFile, "error: open " + throughFile + ": " + notFolder + "\n"});
  cases.push_back({throughFile, c, "error: open " + throughFile + ": " + notFolder + "\n"});
#ifndef _WIN32
  // (An unreadable file on Windows needs a DENY entry in its DACL; the
  // owner-only descriptors are checked in the publication tests instead.)
  if (::geteuid() != 0) {
    const std::string locked = dir.Write("locked.csv", ValidExtract().Build());
    ::chmod(locked.c_str(), 0);
    cases.push_back({locked, c, "error: open " + locked + ": permission denied\n"});
    cases.push_back({e, locked, "error: open " + locked + ": permission denied\n"});
  } else {
    std::cerr << "[ note ] running as root: the unreadable-file case (mode 000) cannot be shown\n";
  }
#endif
  for (const Case& k : cases) {
    const RunResult r = RunCli({"report", "--extract", k.extract, "--config", k.config, "--out", out});
    ExpectOneErrorLine(r, k.line);
    EXPECT_EQ(r.err, k.line);
    EXPECT_FALSE(fs::exists(out));
  }
}

#ifndef _WIN32
TEST(Faults, GitKilledInTheMiddleOfTheHistory) {
  Scratch bin;
  // Answers the two checks before the history, then prints the first commit
  // record and part of the next, and dies as if killed from outside.
  WriteScript(bin.path() / "git",
              "case \"$*\" in\n"
              "  *--is-shallow-repository*) echo false ;;\n"
              "  *--verify*) echo 1111111111111111111111111111111111111111 ;;\n"
              "  *' log '*)\n"
              "    printf '|1111111111111111111111111111111111111111|dev@example.com|2025-03-03T08:00:00+01:00||"
              "\\nM|src/ordent.pgm||222' | tr '|' '\\000'\n"
              "    kill -KILL $$ ;;\n"
              "  *) exit 3 ;;\n"
              "esac\n");
  const char* oldPath = ::getenv("PATH");
  ScopedEnv path("PATH", bin.str() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin"));

  TempDir dir;
  fs::create_directories(dir.path() / "clone");
  const std::string e = dir.Write("extract.csv", ValidExtract().Build());
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);
  const fs::path out = dir.path() / "out";
  const RunResult r = RunCli({"report", "--extract", e, "--config", c, "--repo", (dir.path() / "clone").string(),
                              "--out", out.string()});
  ExpectOneErrorLine(r);
  EXPECT_EQ(r.err, "error: local git log: signal: killed (use a complete local clone; no fetch is performed)\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"clone", "extract.csv", "tallowmere.yaml"}));
}
#else
TEST(Faults, GitKilledInTheMiddleOfTheHistory) {
  GTEST_SKIP() << "the stand-in git is a shell script that kills itself with a POSIX signal; Windows has "
                  "neither (a Windows git that dies shows as an exit status, covered by the start and exit "
                  "tests of git on Windows)";
}
#endif

}  // namespace
}  // namespace tallowmere::testing
