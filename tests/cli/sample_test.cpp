// sample as an auditor and the reviewer who re-performs it meet it: the
// sample is what the rule stated in the README draws, computed here again
// from changes.csv alone, and evidence that does not match its manifest is
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/digest.h"
#include "cli/run_fixture.h"
#include "support/files.h"
#include "support/run_cli.h"

namespace tallowmere::testing {
namespace {

namespace fs = std::filesystem;

// One record of a CSV text: its fields, and its bytes without the line feed.
struct Record {
  std::vector<std::string> fields;
  std::string raw;
};

// Commas, double quotes doubled inside quoted fields, LF ends a record.
std::vector<Record> readCsv(const std::string& text) {
  std::vector<Record> records;
  std::size_t i = 0;
  while (i < text.size()) {
    Record r;
    const std::size_t start = i;
    std::string field;
    bool quoted = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (quoted) {
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else if (c == '"') {
          quoted = false;
        } else {
          field += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        r.fields.push_back(std::move(field));
        field.clear();
      } else if (c == '\n') {
        break;
      } else {
        field += c;
      }
    }
    r.fields.push_back(std::move(field));
    r.raw = text.substr(start, i - start);
    ++i;
    records.push_back(std::move(r));
  }
  return records;
}

struct Draw {
  std::string seed;
  std::size_t size;
  std::string per;       // "" or "application"
  std::string findings;  // "", "with" or "without"
};

// The rule as the README states it, from changes.csv alone.
std::string expectedSample(const std::string& changesCsv, const Draw& d, std::size_t& population) {
  const std::vector<Record> records = readCsv(changesCsv);
  const std::vector<std::string>& header = records.front().fields;
  auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t ref = column("event_ref"), app = column("application"), kinds = column("finding_kinds");
  std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> groups;  // keys and positions
  population = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const auto& f = records[i].fields;
    if ((d.findings == "with" && f[kinds].empty()) || (d.findings == "without" && !f[kinds].empty())) continue;
    ++population;
    groups[d.per == "application" ? f[app] : ""].push_back({base::digest(d.seed + "\n" + f[ref]), i});
  }
  std::vector<std::pair<std::size_t, std::string>> drawn;  // position, key
  for (auto& [name, members] : groups) {
    std::sort(members.begin(), members.end());
    for (std::size_t k = 0; k < std::min(d.size, members.size()); ++k) drawn.push_back({members[k].second, members[k].first});
  }
  std::sort(drawn.begin(), drawn.end());
  std::string csv = records.front().raw + ",sample_key\n";
  for (const auto& [position, key] : drawn) csv += records[position].raw + "," + key + "\n";
  return csv;
}

class Sample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const RunResult made = RunCli({"report", "--extract", ReadSourcePath("examples/extract.csv"), "--config",
                                   ReadSourcePath("examples/tallowmere.yaml"), "--out", path("evidence"),
                                   "--population"});
    ASSERT_EQ(made.status, 0) << made.err;
    const RunResult plain = RunCli({"report", "--extract", ReadSourcePath("examples/extract.csv"), "--config",
                                    ReadSourcePath("examples/tallowmere.yaml"), "--out", path("plain")});
    ASSERT_EQ(plain.status, 0) << plain.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string ReadSourcePath(const std::string& relative) {
    return (fs::path(TM_SOURCE_DIR) / relative).string();
  }
  static std::string path(const std::string& name) { return (dir_->path() / name).string(); }

  static RunResult sample(const std::string& evidence, const std::string& out, const Draw& d) {
    std::vector<std::string> args = {"sample", "--evidence", path(evidence), "--size", std::to_string(d.size),
                                     "--seed", d.seed, "--out", path(out)};
    if (!d.per.empty()) args.insert(args.end(), {"--per", d.per});
    if (!d.findings.empty()) args.insert(args.end(), {"--findings", d.findings});
    return RunCli(args);
  }

  static inline TempDir* dir_ = nullptr;
};

TEST_F(Sample, DrawsWhatTheRuleDraws) {
  const std::string changes = ReadFileBytes(path("evidence/changes.csv"));
  const std::vector<Draw> draws = {
      {"2025 Q1 change testing", 5, "", ""},
      {"2025 Q1 change testing", 1000, "", ""},  // more than there are: all of them
      {"another seed", 5, "", ""},
      {"été", 2, "application", ""},
      {"x", 3, "", "with"},
      {"x", 4, "application", "without"},
  };
  int n = 0;
  for (const Draw& d : draws) {
    const std::string out = "sample-" + std::to_string(++n);
    SCOPED_TRACE(out);
    const RunResult r = sample("evidence", out, d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::size_t population = 0;
    const std::string expected = expectedSample(changes, d, population);
    const std::string csv = ReadFileBytes(path(out + "/sample.csv"));
    EXPECT_EQ(csv, expected);
    const auto drawn = static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n') - 1);
    std::string line = "Drew " + std::to_string(drawn) + " of " + std::to_string(population) + " changes";
    if (!d.findings.empty()) line += " " + d.findings + " findings";
    if (!d.per.empty()) line += ", up to " + std::to_string(d.size) + " from each application";
    EXPECT_EQ(r.out, line + "; sample written to " + path(out) + "\n");
    EXPECT_EQ(Entries(path(out)), (std::vector<std::string>{"sample.csv", "sample.json"}));

    const std::string json = ReadFileBytes(path(out + "/sample.json"));
    for (const std::string& member :
         {"\"seed\": \"" + d.seed + "\"", "\"size\": " + std::to_string(d.size),
          "\"per\": \"" + (d.per.empty() ? std::string("change") : d.per) + "\"",
          "\"findings\": \"" + (d.findings.empty() ? std::string("any") : d.findings) + "\"",
          "\"changes.csv\": \"" + base::digest(changes) + "\"",
          "\"manifest.json\": \"" + base::digest(ReadFileBytes(path("evidence/manifest.json"))) + "\"",
          "\"sample.csv\": \"" + base::digest(csv) + "\""}) {
      EXPECT_NE(json.find(member), std::string::npos) << member << "\n" << json;
    }
  }
  // The whole population, drawn, is changes.csv row for row.
  EXPECT_EQ(readCsv(ReadFileBytes(path("sample-2/sample.csv"))).size(), readCsv(changes).size());
}

TEST_F(Sample, RefusesWhatItCannotTrust) {
  fs::copy(dir_->path() / "evidence", dir_->path() / "changed");
  const std::string file = path("changed/changes.csv");
  std::string changes = ReadFileBytes(file);
  changes[changes.find(",Inventory,")] = ';';
  WriteFileBytes(file, changes);

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string ok = path("evidence");
  const std::vector<Case> cases = {
      {{"--evidence", path("changed")},
       "error: " + (fs::path(path("changed")) / "changes.csv").string() +
           " is not the file its manifest records: its SHA-256 differs"},
      {{"--evidence", path("plain")},
       "error: " + path("plain") + " has no changes.csv; make the evidence with report --population"},
      {{"--evidence", ok, "--size", "0"}, "error: --size must be a whole number of at least 1, not \"0\""},
      {{"--evidence", ok, "--size", "-3"}, "error: --size must be a whole number of at least 1, not \"-3\""},
      {{"--evidence", ok, "--size", "5 "}, "error: --size must be a whole number of at least 1, not \"5 \""},
      {{"--evidence", ok, "--per", "app"}, "error: --per takes application, not \"app\""},
      {{"--evidence", ok, "--findings", "some"}, "error: --findings takes with or without, not \"some\""},
      {{"--evidence", ok, "--out", ok}, "error: output path exists: " + ok + "; choose a new --out directory"},
      {{"--evidence", ok, "--seed="}, "error: --evidence, --size and --seed are required; no positional arguments"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sample", "--size", "3", "--seed", "s", "--out", path("refused")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunCli(args);
    ExpectOneErrorLine(r, c.error);
    EXPECT_EQ(r.err, c.error + "\n");
    EXPECT_FALSE(fs::exists(path("refused")));
  }
  EXPECT_TRUE(StagingDirs(dir_->path()).empty());
}

}  // namespace
}  // namespace tallowmere::testing
