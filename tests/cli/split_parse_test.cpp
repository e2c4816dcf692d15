// Report runs on an extract large enough for its rows to be parsed in two
// parts at once: the error line names the first bad line of the file, and
// the files are those of a run that reads the rows on one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "run_fixture.h"

namespace tallowmere::testing {
namespace {

constexpr int kEvents = 40000;  // about 6 MB, past the plan's size for two parts

// kEvents events, the rows of special(i) before event i.
std::string largeExtract(const std::function<void(audit::testing::ExtractBuilder&, int)>& special) {
  audit::testing::ExtractBuilder b = ValidExtract();
  for (int i = 0; i < kEvents; ++i) {
    special(b, i);
    b.Event({{"user_name", "U" + std::to_string(i % 5000)}, {"value", "a \"quoted\"\nvalue"}});
  }
  return b.Build();
}

// The line on which text first stands.
std::int64_t lineOf(const std::string& bytes, const std::string& text) {
  return 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.find(text)), '\n');
}

TEST(SplitParseRun, TheErrorNamesTheFirstBadLine) {
  ASSERT_GT(largeExtract([](auto&, int) {}).size(), base::kRunPlan.bytesToSplitParse);
  struct Case {
    const char* name;
    std::string bytes;
    std::string marker;  // on the line the message names
    std::string message;
  };
  std::vector<Case> cases;
  {
    std::string bytes = largeExtract([](audit::testing::ExtractBuilder& b, int i) {
      if (i == 30000) b.Event({{"sequence_number", "7"}, {"object_name", "DUPLICATE"}});
    });
    cases.push_back({"a duplicate in the later half of an event of the earlier", bytes, "DUPLICATE",
                     "column sequence_number: duplicate event reference AUDLIB/AUDRCV0001/7"});
  }
  {
    std::string bytes = largeExtract([](audit::testing::ExtractBuilder& b, int i) {
      if (i == 10000) b.Event({{"entry_timestamp", "soon"}, {"object_name", "EARLY"}});
      if (i == 30000) b.Event({{"entry_type", "XX"}, {"object_name", "LATE"}});
    });
    cases.push_back({"an error in each half", bytes, "EARLY",
                     "column entry_timestamp: invalid timestamp \"soon\"; expected ISO timestamp or Db2 timestamp"});
  }
  {
    const std::string row = "event,ZC,2025-03-03 10:00:00,1,LATE,,,,,,,L,N,*PGM,AUDLIB,AUDRCV0001,,,,x\"y,,";
    std::string bytes = largeExtract([&](audit::testing::ExtractBuilder& b, int i) {
      if (i == 30000) b.Raw(row);
    });
    cases.push_back({"a bare quote in the later half", bytes, "LATE",
                     "column value: parse error on line " + std::to_string(lineOf(bytes, "LATE")) + ", column " +
                         std::to_string(row.find('"') + 1) + ": bare \" in non-quoted-field"});
  }
  for (const Case& c : cases) {
    TempDir dir;
    const ReportRun run = RunReport(dir, c.bytes);
    ExpectOneErrorLine(run.result, c.name);
    const std::string line = "line " + std::to_string(lineOf(c.bytes, c.marker)) + ": ";
    EXPECT_EQ(run.result.err, "error: " + (dir.path() / "extract.csv").string() + " " + line + c.message + "\n")
        << c.name;
    EXPECT_FALSE(run.published) << c.name;
  }
}

TEST(SplitParseRun, WritesWhatOneThreadWrites) {
  const std::string bytes = largeExtract([](audit::testing::ExtractBuilder& b, int i) {
    if (i == 25000) b.Receiver({{"receiver_name", "AUDRCV0002"}}).Sysval("QCRTAUT", "*CHANGE").Inventory("QGPL", "4");
  });
  TempDir dir;
  cli::Options opts;
  opts.extract = dir.Write("extract.csv", bytes);
  opts.config = dir.Write("tallowmere.yaml", kValidConfig);
  opts.population = true;
  std::vector<std::map<std::string, std::string>> files;
  for (const std::size_t split : {base::kRunPlan.bytesToSplitParse, SIZE_MAX}) {
    base::RunPlan plan;
    plan.bytesToSplitParse = split;
    opts.out = (dir.path() / ("out" + std::to_string(files.size()))).string();
    std::ostringstream out, err;
    cli::StageTable stages;
    ASSERT_EQ(cli::Report(opts, out, err, stages, plan), 0) << err.str();
    auto& into = files.emplace_back();
    for (const auto& entry : fs::directory_iterator(opts.out)) {
      const std::string name = entry.path().filename().string();
      into[name] = ReadFileBytes(entry.path());
    }
  }
  EXPECT_EQ(files[0].size(), 5u);
  EXPECT_TRUE(files[0] == files[1]);
}

}  // namespace
}  // namespace tallowmere::testing
