// Several faults at once: the run reports the one of the earliest stage, as a
// single pass would, even where later work was started early on a second
// thread and finished first. Extracts above the size and row counts at which
// that work moves to a second thread are compared with small ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>

#include <cerrno>
#include <cstdlib>

#include "audit/git/git_fixture.h"
#endif

#include "base/digest.h"
#include "cli/run_fixture.h"

namespace tallowmere::testing {
namespace {

namespace fs = std::filesystem;

// Enough changes for every piece of work that can move to a second thread to
// do so: hashing the extract (over 1 MiB), rendering the page's rows of
// changes, building findings.csv.
constexpr int kManyEvents = 24000;

audit::testing::ExtractBuilder extractOf(int events) {
  audit::testing::ExtractBuilder b = ValidExtract();
  for (int i = 0; i < events; ++i) b.Event();
  return b;
}

// A damaged row as the last event, so that the parse fails only at the end.
std::string brokenExtract(int events) {
  return extractOf(events).Event({{"entry_timestamp", "2025-03-03 25:00:00"}}).Build();
}

struct Faults {
  bool existingOut = false;
  bool brokenRepo = false;
};

RunResult runWith(const TempDir& dir, const std::string& extract, const Faults& f) {
  const std::string e = dir.Write("extract.csv", extract);
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);
  const fs::path out = dir.path() / "out";
  fs::remove_all(out);
  if (f.existingOut) fs::create_directories(out);
  std::vector<std::string> args = {"report", "--extract", e, "--config", c, "--out", out.string()};
  if (f.brokenRepo) {
    args.push_back("--repo");
    args.push_back((dir.path() / "no-such-clone").string());
  }
  return RunCli(args);
}

TEST(Precedence, ABrokenExtractIsReportedBeforeTheCloneAndTheOutputDirectory) {
  for (const int events : {0, kManyEvents}) {
    TempDir dir;
    const std::string extract = brokenExtract(events);
    const RunResult alone = runWith(dir, extract, {});
    ExpectOneErrorLine(alone, "extract alone");
    EXPECT_EQ(alone.err.rfind("error: " + (dir.path() / "extract.csv").string() + " line ", 0), 0U) << alone.err;
    EXPECT_NE(alone.err.find("column entry_timestamp"), std::string::npos) << alone.err;

    for (const Faults f : {Faults{true, false}, Faults{false, true}, Faults{true, true}}) {
      const RunResult r = runWith(dir, extract, f);
      EXPECT_EQ(r.err, alone.err) << events << " events";
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      if (f.existingOut) {
        EXPECT_TRUE(Entries(dir.path() / "out").empty()) << "the existing directory was written into";
      } else {
        EXPECT_FALSE(fs::exists(dir.path() / "out"));
      }
      EXPECT_TRUE(StagingDirs(dir.path()).empty());
    }
  }
}

TEST(Precedence, AGoodExtractLetsTheCloneAndThenTheOutputDirectorySpeak) {
  TempDir dir;
  const std::string extract = extractOf(kManyEvents).Build();
  const std::string missingClone = (dir.path() / "no-such-clone").string();

  const RunResult both = runWith(dir, extract, {true, true});
  ExpectOneErrorLine(both);
  EXPECT_EQ(both.err.rfind("error: local git", 0), 0U) << both.err;
  EXPECT_EQ(runWith(dir, extract, {false, true}).err, both.err);

  const RunResult out = runWith(dir, extract, {true, false});
  EXPECT_EQ(out.err, "error: output path exists: " + (dir.path() / "out").string() + "; choose a new --out directory\n");
  EXPECT_TRUE(Entries(dir.path() / "out").empty());
}

#ifndef _WIN32
// git runs on its own thread from the start of the run. When the extract
// turns out broken while git is still running, the run answers at once with
// the extract's error, and the git child is ended and reaped, not waited for.
TEST(Precedence, AGitStillRunningWhenTheExtractFailsIsEndedAndReaped) {
  TempDir dir;
  const fs::path bin = dir.path() / "bin";
  const fs::path pidFile = dir.path() / "git.pid";
  // exec: the process the run started is the one that sleeps.
  WriteScript(bin / "git", "echo $$ > '" + pidFile.string() + "'\nexec sleep 120\n");
  const char* oldPath = std::getenv("PATH");
  ScopedEnv path("PATH", bin.string() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin"));

  const std::string extract = brokenExtract(kManyEvents);
  const RunResult alone = runWith(dir, extract, {});
  const std::string e = dir.Write("extract.csv", extract);
  const std::string c = dir.Write("tallowmere.yaml", kValidConfig);
  // Parsing thousands of rows takes longer than starting the script, so git
  // has mostly started by the time the extract fails; on a loaded machine it
  // may not have, and the run is tried again.
  for (int attempt = 0; attempt < 5 && !fs::exists(pidFile); ++attempt) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = RunCli({"report", "--extract", e, "--config", c, "--repo", dir.path().string(), "--out",
                                (dir.path() / "out").string()});
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(r.err, alone.err);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
    EXPECT_LT(took, std::chrono::seconds(60)) << "the run waited for git";
  }
  ASSERT_TRUE(fs::exists(pidFile)) << "git had not started";
  const pid_t pid = std::stoi(ReadFileBytes(pidFile));
  EXPECT_EQ(::kill(pid, 0), -1) << "git " << pid << " outlived the run";
  EXPECT_EQ(errno, ESRCH);
}
#endif

// The files built on two threads are whole and agree with their manifest.
TEST(Precedence, ALargeRunPublishesWholeFilesThatMatchTheirManifest) {
  TempDir dir;
  const std::string extract = extractOf(kManyEvents).Build();
  const RunResult r = runWith(dir, extract, {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Entries(dir.path() / "out"), kFourOutputs);

  const std::string page = dir.Read("out/report.html");
  const std::string csv = dir.Read("out/findings.csv");
  const std::string summary = dir.Read("out/summary.json");
  const std::string manifest = dir.Read("out/manifest.json");
  for (const auto& [label, bytes] :
       {std::pair<std::string, std::string>{"extract.csv", extract}, {"tallowmere.yaml", kValidConfig},
        {"findings.csv", csv}, {"report.html", page}, {"summary.json", summary}}) {
    EXPECT_NE(manifest.find("\"" + label + "\": \"" + base::digest(bytes) + "\""), std::string::npos) << label;
  }
  EXPECT_NE(page.find(base::digest(extract)), std::string::npos);

  // Every added change is listed once and in order, across the pieces its
  // rows were rendered in.
  const std::string rowEnd = "No source correlation<br>AUDLIB/AUDRCV0001/";
  std::vector<int> listed;
  for (std::size_t at = page.find(rowEnd); at != std::string::npos; at = page.find(rowEnd, at + 1)) {
    const int seq = std::stoi(page.substr(at + rowEnd.size(), 12));
    if (seq > 3) listed.push_back(seq);
  }
  // Changes at the same time are listed by their reference as text.
  std::vector<int> expected(kManyEvents);
  for (int i = 0; i < kManyEvents; ++i) expected[i] = i + 4;
  std::sort(expected.begin(), expected.end(),
            [](int a, int b) { return std::to_string(a) < std::to_string(b); });
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(listed[i], expected[i]) << "at row " << i;
  EXPECT_EQ(page.substr(page.size() - 32), "</article></main></body></html>\n");
}

}  // namespace
}  // namespace tallowmere::testing
