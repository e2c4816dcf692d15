// What a run records of its stages: every stage it began has ended, in the
// order the measurements rely on, and the long stages' counts add up to the
// work they did: the extract's bytes, the history's commits, the files'
// bytes. A run that fails leaves the stages it gave up begun and not ended.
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

using cli::StageTable;

struct Recorded {
  std::vector<std::string> begun;  // in the order they began
  std::vector<std::string> ended;  // in the order they ended
  std::vector<std::string> givenUp;
  // For the stages that count: the counter after the run.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> counted;  // name -> done, total
  int status = -1;
  std::string err;
};

Recorded record(const std::vector<std::string>& args) {
  Recorded r;
  StageTable stages;
  std::ostringstream out, err;
  r.status = cli::run(args, out, err, stages);
  r.err = err.str();
  std::vector<std::pair<StageTable::Reading, std::string>> readings;
  for (std::size_t i = 0; i < cli::kStages.size(); ++i) {
    const cli::Stage& stage = cli::kStages[i];
    const StageTable::Reading reading = stages.Read(static_cast<cli::StageId>(i));
    if (reading.state == StageTable::State::NotBegun) continue;
    readings.emplace_back(reading, std::string(stage.name));
    if (reading.state == StageTable::State::UnderWay) r.givenUp.emplace_back(stage.name);
    if (stage.counts != cli::Stage::Counts::Nothing) r.counted[std::string(stage.name)] = {reading.done, reading.total};
  }
  // Stable: two stages may read the same clock.
  std::stable_sort(readings.begin(), readings.end(), [](const auto& a, const auto& b) { return a.first.begun < b.first.begun; });
  for (const auto& [reading, name] : readings) r.begun.push_back(name);
  std::erase_if(readings, [](const auto& x) { return x.first.state != StageTable::State::Ended; });
  std::stable_sort(readings.begin(), readings.end(), [](const auto& a, const auto& b) { return a.first.ended < b.first.ended; });
  for (const auto& [reading, name] : readings) r.ended.push_back(name);
  return r;
}

std::uint64_t sizeOfFiles(const fs::path& dir) {
  std::uint64_t size = 0;
  for (const auto& entry : fs::directory_iterator(dir)) size += entry.file_size();
  return size;
}

TEST(StageTableTest, EveryStageEndsAndTheCountsAddUpToTheWork) {
  TempDir dir;
  Repo repo(dir.path() / "clone");
  for (int i = 0; i < 3; ++i) {
    repo.Write("src/ordent.pgm", std::to_string(i));
    repo.Commit("change " + std::to_string(i));
  }
  const std::string extract = dir.Write("extract.csv", ValidExtract().Build());
  const std::string config = dir.Write("tallowmere.yaml", kValidConfig);
  const fs::path out = dir.path() / "out";

  const Recorded told = record(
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

TEST(StageTableTest, AFailedRunLeavesWhatItGaveUpUnended) {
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
    std::vector<std::string> givenUp;
  };
  const Case cases[] = {
      {"damaged extract beside git",
       {"report", "--extract", damaged, "--config", config, "--repo", repo.dir().string(), "--out",
        (dir.path() / "out").string()},
       "parse extract",
       {"read history", "parse extract"}},
      {"output path taken", {"report", "--extract", good, "--config", config, "--out", (dir.path() / "taken").string()},
       "generate and publish",
       {"generate and publish"}},
  };
  for (const Case& c : cases) {
    const Recorded told = record(c.args);
    EXPECT_EQ(told.status, 2) << c.name;
    ASSERT_FALSE(told.begun.empty()) << c.name;
    EXPECT_EQ(told.begun.back(), c.lastBegun) << c.name;
    EXPECT_EQ(told.givenUp, c.givenUp) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere::testing
