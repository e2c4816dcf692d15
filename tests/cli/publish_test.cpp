// A report run from real files to the published output directory: the four
// evidence files, their hashes, and refusal to touch an existing path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "audit/ingest/extract_builder.h"
#include "base/digest.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/run_cli.h"

namespace tallowmere::testing {
namespace {

namespace fs = std::filesystem;

const char* const kConfig = R"(system_timezone: Europe/Paris
production_libraries: [ORDLIB]
applications:
  - name: Order entry
    libraries: [ORDLIB]
people:
  - name: Joe Developer
    profiles: [DEVJOE]
    emails: [joe@example.com]
    roles: [developer]
service_profiles:
  - profile: DEPLOY
    purpose: deployment
source_mapping:
  - pattern: '^src/([^/]+)\.([a-z]+)$'
)";

std::string extract() {
  audit::testing::ExtractBuilder b;
  b.Receiver()
      .Sysval("QAUDCTL", "*AUDLVL *OBJAUD")
      .Sysval("QAUDLVL", "*CREATE *DELETE *OBJMGT *SECURITY *SAVRST *SYSMGT")
      .Sysval("QAUDLVL2", "*NONE")
      .Objaudit("ORDLIB", "ORDENT", "*PGM", "*CHANGE")
      .Inventory("ORDLIB", "1")
      .Event()
      .Event({{"user_name", "=CMD"}, {"job_user", "=CMD"}, {"entry_type", "CO"}});
  return b.Build();
}

// Scoped change of the working directory, so relative --out paths resolve in
// the test's own directory.
class InDir {
 public:
  explicit InDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDir() { fs::current_path(old_); }
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  fs::path old_;
};

TEST(Publish, DefaultOutThenRefusesToRunAgain) {
  TempDir tmp;
  tmp.Write("extract.csv", extract());
  tmp.Write("tallowmere.yaml", kConfig);
  InDir here(tmp.path());

  const RunResult first = RunCli({"report", "--extract", "extract.csv", "--config", "tallowmere.yaml"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // The verdict line, then where the evidence went.
  const std::size_t verdictEnd = first.out.find('\n');
  ASSERT_NE(verdictEnd, std::string::npos);
  EXPECT_GT(verdictEnd, 0U);
  EXPECT_EQ(first.out.substr(verdictEnd + 1), "Evidence written to out\n");
  EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"extract.csv", "out", "tallowmere.yaml"}));
  EXPECT_EQ(Entries(tmp.path() / "out"), kFourOutputs);

  // The manifest ties the files on disk to the inputs as read.
  const std::string manifest = tmp.Read("out/manifest.json");
  for (const auto& [label, file] : std::vector<std::pair<std::string, std::string>>{
           {"extract.csv", "extract.csv"},
           {"tallowmere.yaml", "tallowmere.yaml"},
           {"findings.csv", "out/findings.csv"},
           {"report.html", "out/report.html"},
           {"summary.json", "out/summary.json"}}) {
    EXPECT_NE(manifest.find("\"" + label + "\": \"" + base::digest(tmp.Read(file)) + "\""), std::string::npos)
        << label << "\n" << manifest;
  }
  EXPECT_EQ(manifest.find("git_head"), std::string::npos);
  EXPECT_NE(tmp.Read("out/report.html").find(base::digest(tmp.Read("extract.csv"))), std::string::npos);

  // The odd profile is reported with the formula guard in front.
  const std::string csv = tmp.Read("out/findings.csv");
  EXPECT_EQ(csv.rfind("kind,severity,event_ref,timestamp,object_library,object_name,object_type,profile,person,"
                      "commit_ref,detail\n",
                      0),
            0U);
  EXPECT_NE(csv.find(",'=CMD,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find(",=CMD,"), std::string::npos) << csv;
  EXPECT_NE(tmp.Read("out/summary.json").find("  \"events_per_kind\": {\n    \"CO\": 1,\n    \"ZC\": 1\n  },\n"),
            std::string::npos)
      << tmp.Read("out/summary.json");

  const std::map<std::string, std::string> before = {{"manifest.json", manifest}, {"findings.csv", csv}};
  const RunResult again = RunCli({"report", "--extract", "extract.csv", "--config", "tallowmere.yaml"});
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "error: output path exists: out; choose a new --out directory\n");
  EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"extract.csv", "out", "tallowmere.yaml"}));
  EXPECT_EQ(Entries(tmp.path() / "out"), kFourOutputs);
  for (const auto& [name, bytes] : before) EXPECT_EQ(tmp.Read("out/" + name), bytes) << name;
}

TEST(Publish, InputLabelsDoNotDependOnFileNames) {
  TempDir tmp;
  const std::string a = tmp.Write("extract.csv", extract());
  const std::string c = tmp.Write("tallowmere.yaml", kConfig);
  const std::string a2 = tmp.Write("renamed/journal export.txt", extract());
  const std::string c2 = tmp.Write("renamed/settings.yml", kConfig);
  const std::string out1 = (tmp.path() / "one").string();
  const std::string out2 = (tmp.path() / "two").string();
  ASSERT_EQ(RunCli({"report", "--extract", a, "--config", c, "--out", out1}).status, 0);
  ASSERT_EQ(RunCli({"report", "--extract", a2, "--config", c2, "--out", out2}).status, 0);
  for (const auto& name : kFourOutputs) EXPECT_EQ(tmp.Read("one/" + name), tmp.Read("two/" + name)) << name;
}

TEST(Publish, NestedTargetWithTrailingSeparator) {
  TempDir tmp;
  const std::string a = tmp.Write("extract.csv", extract());
  const std::string c = tmp.Write("tallowmere.yaml", kConfig);
  InDir here(tmp.path());
  const RunResult r = RunCli({"report", "--extract", a, "--config", c, "--out", "x/y/z/"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nEvidence written to x/y/z/\n"), std::string::npos) << r.out;
  EXPECT_EQ(Entries(tmp.path() / "x/y/z"), kFourOutputs);
  EXPECT_EQ(Entries(tmp.path() / "x/y"), std::vector<std::string>{"z"});
}

TEST(Publish, ExistingTargetsAndEarlierFailuresWriteNothing) {
  TempDir tmp;
  const std::string a = tmp.Write("extract.csv", extract());
  const std::string c = tmp.Write("tallowmere.yaml", kConfig);
  fs::create_directory(tmp.path() / "empty");
  tmp.Write("file", "keep");
  for (const char* name : {"empty", "file"}) {
    const std::string target = (tmp.path() / name).string();
    const RunResult r = RunCli({"report", "--extract", a, "--config", c, "--out", target});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "error: output path exists: " + target + "; choose a new --out directory\n");
  }
  EXPECT_TRUE(fs::is_empty(tmp.path() / "empty"));
  EXPECT_EQ(tmp.Read("file"), "keep");

  // A configuration error stops the run before anything is created.
  const std::string bad = tmp.Write("bad.yaml", "system_timezone: Nowhere/Else\n");
  const RunResult r = RunCli({"report", "--extract", a, "--config", bad, "--out", (tmp.path() / "n/out").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"bad.yaml", "empty", "extract.csv", "file",
                                                           "tallowmere.yaml"}));
}

}  // namespace
}  // namespace tallowmere::testing
