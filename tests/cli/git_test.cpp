// Report runs given a Git clone: the history reaches the evidence, and a
// clone that cannot be read ends the run with one line and no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "audit/git/git_fixture.h"
#include "support/run_cli.h"

namespace tallowmere::testing {
namespace {

struct GitReport {
  RunResult result;
  std::string out;
};

GitReport report(const TempDir& dir, const std::string& repo) {
  const std::string extract = dir.Write("extract.csv", ReadSourceFile("examples/minimal/extract.csv"));
  const std::string config = dir.Write("tallowmere.yaml", ReadSourceFile("examples/minimal/tallowmere.yaml"));
  GitReport run;
  run.out = (dir.path() / "out").string();
  run.result = RunCli({"report", "--extract", extract, "--config", config, "--repo", repo, "--out", run.out});
  return run;
}

TEST(GitRun, HistoryOfTheCloneReachesTheEvidence) {
  TempDir dir;
  Repo repo(dir.path() / "clone");
  repo.Write("src/ordent.pgm", "dcl-s x int(10);\n");
  repo.Commit("order entry", {"Joe@Example.com", "2025-03-03T07:00:00+01:00", "2025-03-03T08:00:00+01:00"});
  const std::string head = repo.Head();

  const GitReport run = report(dir, repo.dir().string());
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  EXPECT_NE(run.result.out.find("Evidence written to " + run.out), std::string::npos);
  EXPECT_NE(dir.Read("out/manifest.json").find("\"git_head\": \"" + head + "\""), std::string::npos);
  EXPECT_NE(dir.Read("out/report.html").find(head), std::string::npos);
}

TEST(GitRun, UnreadableCloneEndsTheRunWithoutOutput) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "plain");
  Repo origin(dir.path() / "origin");
  origin.Write("src/ordent.pgm", "1\n");
  origin.Commit("one");
  origin.Write("src/ordent.pgm", "2\n");
  origin.Commit("two");
  const std::string shallow = (dir.path() / "shallow").string();
  origin.Git({"clone", "-q", "--depth", "1", "file://" + origin.dir().string(), shallow});

  const std::vector<std::pair<std::string, std::string>> cases = {
      {(dir.path() / "plain").string(),
       "error: local git rev-parse: exit status 128 (use a complete local clone; no fetch is performed)\n"},
      {shallow, "error: local Git history is shallow; use a complete clone\n"},
  };
  for (const auto& [repo, line] : cases) {
    const GitReport run = report(dir, repo);
    EXPECT_EQ(run.result.status, 2) << repo;
    EXPECT_EQ(run.result.err, line);
    EXPECT_EQ(run.result.out, "");
    EXPECT_FALSE(std::filesystem::exists(run.out)) << repo;
  }
}

}  // namespace
}  // namespace tallowmere::testing
