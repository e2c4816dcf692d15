// What a run tells its observer: every stage that begins also ends, in the
// order the measurements rely on, and the long stages' counts add up to the
// work they did: the extract's bytes, the history's commits, the files'
// bytes. A run that fails still ends every stage it began.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audit/git/git_fixture.h"
#include "cli/run.h"
#include "cli/run_fixture.h"

namespace tallowmere::testing {
namespace {

struct Told {
  std::vector<std::string> begun;
  std::vector<std::string> ended;
  // For the stages that count: the counter as it stood at the stage's end.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> counted;  // name -> done, total
  int status = -1;
  std::string err;
};

Told observe(const std::vector<std::string>& args) {
  Told told;
  std::map<const cli::Stage*, const base::Progress*> counters;
  cli::StageObserver observer;
  observer.begins = [&](const cli::Stage& stage, const base::Progress* progress) {
    told.begun.emplace_back(stage.name);
    EXPECT_EQ(progress != nullptr, stage.counts != cli::Stage::Counts::Nothing) << stage.name;
    counters[&stage] = progress;
  };
  observer.ends = [&](const cli::Stage& stage) {
    told.ended.emplace_back(stage.name);
    if (const base::Progress* p = counters[&stage]; p != nullptr) told.counted[std::string(stage.name)] = {p->Done(), p->Total()};
  };
  std::ostringstream out, err;
  told.status = cli::run(args, out, err, observer);
  told.err = err.str();
  return told;
}

std::uint64_t sizeOfFiles(const fs::path& dir) {
  std::uint64_t size = 0;
  for (const auto& entry : fs::directory_iterator(dir)) size += entry.file_size();
  return size;
}

TEST(StageObserverTest, EveryStageEndsAndTheCountsAddUpToTheWork) {
  TempDir dir;
  Repo repo(dir.path() / "clone");
  for (int i = 0; i < 3; ++i) {
    repo.Write("src/ordent.pgm", std::to_string(i));
    repo.Commit("change " + std::to_string(i));
  }
  const std::string extract = dir.Write("extract.csv", ValidExtract().Build());
  const std::string config = dir.Write("tallowmere.yaml", kValidConfig);
  const fs::path out = dir.path() / "out";

  const Told told = observe(
      {"report", "--extract", extract, "--config", config, "--repo", repo.dir().string(), "--out", out.string()});
  ASSERT_EQ(told.status, 0) << told.err;
  // The history begins before the extract's stages, which run beside it,
  // and is taken after them.
  EXPECT_EQ(told.begun, (std::vector<std::string>{"read configuration", "read history", "read extract", "parse extract",
                                                  "analyse without history", "analyse", "generate and publish"}));
  EXPECT_EQ(told.ended, (std::vector<std::string>{"read configuration", "read extract", "parse extract",
                                                  "analyse without history", "read history", "analyse",
                                                  "generate and publish"}));

  const auto extractBytes = fs::file_size(extract);
  EXPECT_EQ(told.counted.at("parse extract"), std::make_pair(extractBytes, extractBytes));
  const auto [commits, listed] = told.counted.at("read history");
  EXPECT_EQ(commits, 3U);
  EXPECT_TRUE(listed == 0 || listed == 3) << listed;  // known only when the commits were listed
  EXPECT_EQ(told.counted.at("generate and publish"), std::make_pair(sizeOfFiles(out), std::uint64_t{0}));
}

TEST(StageObserverTest, AFailedRunEndsEveryStageItBegan) {
  TempDir dir;
  Repo repo(dir.path() / "clone");
  repo.Commit("first");
  const std::string config = dir.Write("tallowmere.yaml", kValidConfig);
  const std::string good = dir.Write("extract.csv", ValidExtract().Build());
  const std::string damaged = dir.Write("damaged.csv", ValidExtract().Build() + "event,\"open\n");
  fs::create_directories(dir.path() / "taken");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string lastBegun;
  };
  const Case cases[] = {
      {"damaged extract beside git",
       {"report", "--extract", damaged, "--config", config, "--repo", repo.dir().string(), "--out",
        (dir.path() / "out").string()},
       "parse extract"},
      {"output path taken", {"report", "--extract", good, "--config", config, "--out", (dir.path() / "taken").string()},
       "generate and publish"},
  };
  for (const Case& c : cases) {
    const Told told = observe(c.args);
    EXPECT_EQ(told.status, 2) << c.name;
    ASSERT_FALSE(told.begun.empty()) << c.name;
    EXPECT_EQ(told.begun.back(), c.lastBegun) << c.name;
    std::vector<std::string> begun = told.begun;
    std::vector<std::string> ended = told.ended;
    std::sort(begun.begin(), begun.end());
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, begun) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere::testing
