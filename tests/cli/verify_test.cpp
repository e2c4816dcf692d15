// verify as a reviewer meets it: evidence that is what its inputs make
// verifies; a changed byte in any file, a changed input, a clone that moved
// on, a directory that is not evidence, and evidence made by another build
// are each named for what they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audit/git/git_fixture.h"
#include "base/digest.h"
#include "render/manifest.h"
#include "support/run_cli.h"
#include "support/text_edit.h"

namespace tallowmere::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAllOk =
    "report.html: ok\n"
    "findings.csv: ok\n"
    "summary.json: ok\n"
    "manifest.json: ok\n";
const std::string kInputsOk =
    "extract.csv: ok\n"
    "tallowmere.yaml: ok\n"
    "git_head: ok\n";
const std::string kVerified = "verified: every file is what this build makes from these inputs\n";

// The minimal example with a one-commit clone, and the evidence a report of
// them published in "evidence".
class Verify : public ::testing::Test {
 protected:
  void SetUp() override {
    extract_ = dir_.Write("extract.csv", ReadSourceFile("examples/minimal/extract.csv"));
    config_ = dir_.Write("tallowmere.yaml", ReadSourceFile("examples/minimal/tallowmere.yaml"));
    repo_.emplace(dir_.path() / "clone");
    repo_->Write("src/ordent.pgm", "dcl-s x int(10);\n");
    repo_->Commit("order entry", {"joe@example.com", "2025-03-03T07:00:00+01:00", "2025-03-03T08:00:00+01:00"});
    const RunResult made = RunCli({"report", "--extract", extract_, "--config", config_, "--repo",
                                   repo_->dir().string(), "--out", path("evidence")});
    ASSERT_EQ(made.status, 0) << made.err;
  }

  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  // A copy of the evidence under another name, to change.
  std::string copy(const std::string& name) const {
    fs::copy(dir_.path() / "evidence", dir_.path() / name);
    return name;
  }

  RunResult verify(const std::string& evidence, bool withRepo = true) const {
    std::vector<std::string> args = {"verify", "--evidence", path(evidence), "--extract", extract_,
                                     "--config", config_};
    if (withRepo) args.insert(args.end(), {"--repo", repo_->dir().string()});
    return RunCli(args);
  }

  TempDir dir_;
  std::string extract_;
  std::string config_;
  std::optional<Repo> repo_;
};

TEST_F(Verify, UntouchedEvidenceVerifiesAndNothingIsWritten) {
  std::vector<std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path())) before.push_back(e.path().string());
  const RunResult r = verify("evidence");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kInputsOk + kAllOk + kVerified);
  std::vector<std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path())) after.push_back(e.path().string());
  EXPECT_EQ(after, before);
}

// Each output file with one byte changed, and one with a byte added and one
// with a byte cut: the file is named, with the line of the difference.
TEST_F(Verify, EachFileChangedIsNamed) {
  struct Case {
    std::string file;
    std::function<std::string(std::string)> change;
    std::string expected;  // the lines of the four files
  };
  const auto flipIn = [](const std::string& after) {
    return [after](std::string s) {
      const auto at = s.find(after) + after.size();
      s[at] = s[at] == 'x' ? 'y' : 'x';
      return s;
    };
  };
  const std::vector<Case> cases = {
      {"report.html", flipIn("<title>"),
       "report.html: differs: the page is not the one this build makes from these inputs (first at line 2); nor "
       "does it match its manifest's SHA-256\n"
       "findings.csv: ok\nsummary.json: ok\nmanifest.json: ok\n"},
      {"findings.csv", flipIn("\ndeveloper_changed_production,high,"),
       "report.html: ok\n"
       "findings.csv: differs at line 2, byte 35: the evidence has \"developer_changed_production,high,xUDLIB/"},
      {"summary.json", [](std::string s) { return ReplaceOnce(s, "\"release\": \"7.5\"", "\"release\": \"7.6\""); },
       "report.html: ok\nfindings.csv: ok\n"
       "summary.json: differs at line 17, byte 17: the evidence has \"  \\\"release\\\": \\\"7.6\\\"\", this build makes "
       "\"  \\\"release\\\": \\\"7.5\\\"\"; nor does it match its manifest's SHA-256\n"
       "manifest.json: ok\n"},
      {"summary.json", [](std::string s) { return s + " "; },
       "report.html: ok\nfindings.csv: ok\n"
       "summary.json: differs at line 19, byte 1: the evidence has \" \", this build makes nothing more; nor does it match "
       "its manifest's SHA-256\n"
       "manifest.json: ok\n"},
      {"findings.csv", [](std::string s) { return s.substr(0, s.size() - 1); },
       "report.html: ok\n"
       "findings.csv: differs at line 17, byte "},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = copy("changed-" + std::to_string(++n));
    const fs::path file = dir_.path() / name / c.file;
    WriteFileBytes(file.string(), c.change(ReadFileBytes(file.string())));
    const RunResult r = verify(name);
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.err, "") << c.file;
    EXPECT_EQ(r.out.substr(0, kInputsOk.size()), kInputsOk) << c.file;
    EXPECT_EQ(r.out.substr(kInputsOk.size(), c.expected.size()), c.expected) << c.file << "\n" << r.out;
    EXPECT_TRUE(r.out.ends_with("not verified: 1 of 4 files differ from what this build makes from these inputs\n"))
        << r.out;
  }
}

// A digest in the manifest changed by one digit: the manifest differs, and
// the file it lists is named as matching this build but not its manifest.
TEST_F(Verify, AChangedManifestIsNamed) {
  const std::string name = copy("manifest");
  const fs::path file = dir_.path() / name / "manifest.json";
  std::string manifest = ReadFileBytes(file.string());
  const auto at = manifest.find("\"summary.json\": \"") + 17;
  manifest[at] = manifest[at] == '0' ? '1' : '0';
  WriteFileBytes(file.string(), manifest);
  const RunResult r = verify(name);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kInputsOk +
                       "report.html: ok\nfindings.csv: ok\n"
                       "summary.json: differs: the file is as this build makes it, but its manifest records another "
                       "SHA-256\n"
                       "manifest.json: differs at line 12, byte 22: the evidence has \"    \\\"summary.json\\\": \\\"" +
                       manifest.substr(at, 64) + "\\\"\", this build makes \"    \\\"summary.json\\\": \\\"" +
                       base::digest(ReadFileBytes(path("evidence/summary.json"))) +
                       "\\\"\"\n"
                       "not verified: 2 of 4 files differ from what this build makes from these inputs\n");
}

TEST_F(Verify, ChangedInputsAreNamed) {
  const std::string head = repo_->Head();
  {
    SCOPED_TRACE("configuration");
    WriteFileBytes(config_, ReadFileBytes(config_) + "# reviewed\n");
    const RunResult r = verify("evidence");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "extract.csv: ok\n"
              "tallowmere.yaml: differs: the configuration given is not the one the evidence was made from\n"
              "git_head: ok\n"
              "not verified: the inputs are not those the evidence was made from\n");
    WriteFileBytes(config_, ReadSourceFile("examples/minimal/tallowmere.yaml"));
  }
  {
    SCOPED_TRACE("extract");
    WriteFileBytes(extract_, ReplaceOnce(ReadFileBytes(extract_), "QPADEV0004", "QPADEV0005"));
    const RunResult r = verify("evidence");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "extract.csv: differs: the extract given is not the one the evidence was made from\n"
              "tallowmere.yaml: ok\n"
              "git_head: ok\n"
              "not verified: the inputs are not those the evidence was made from\n");
    WriteFileBytes(extract_, ReadSourceFile("examples/minimal/extract.csv"));
  }
  {
    SCOPED_TRACE("no clone given");
    const RunResult r = verify("evidence", false);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "extract.csv: ok\ntallowmere.yaml: ok\n"
                     "git_head: differs: the evidence was made with a clone at " +
                         head +
                         "; give it with --repo\n"
                         "not verified: the inputs are not those the evidence was made from\n");
  }
  {
    SCOPED_TRACE("the clone moved on");
    repo_->Write("src/ordprt.pgm", "dcl-s y int(10);\n");
    repo_->Commit("order print", {"joe@example.com", "2025-03-05T07:00:00+01:00", "2025-03-05T08:00:00+01:00"});
    const RunResult r = verify("evidence");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "extract.csv: ok\ntallowmere.yaml: ok\n"
                     "git_head: differs: the clone has moved on: its HEAD is " +
                         repo_->Head() + ", the evidence was made at " + head +
                         "\n"
                         "not verified: the inputs are not those the evidence was made from\n");
  }
}

TEST_F(Verify, DirectoriesThatAreNotEvidenceAreRefused) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;
    std::string error;  // after "error: " and the path of the directory or of its manifest
    bool ofManifest = false;
  };
  const std::vector<Case> cases = {
      {"fifth", [](const fs::path& d) { WriteFileBytes((d / "notes.txt").string(), "x"); },
       " is not an evidence directory: it holds notes.txt besides the four files"},
      {"missing", [](const fs::path& d) { fs::remove(d / "summary.json"); },
       " is not an evidence directory: it has no summary.json"},
      {"folder",
       [](const fs::path& d) {
         fs::remove(d / "findings.csv");
         fs::create_directory(d / "findings.csv");
       },
       " is not an evidence directory: findings.csv is not a plain file"},
      {"foreign",
       [](const fs::path& d) {
         const std::string m = ReadFileBytes((d / "manifest.json").string());
         WriteFileBytes((d / "manifest.json").string(), ReplaceAll(m, "\n  ", "\n    "));
       },
       " is not a manifest written by tallowmere: not in its own form", true},
      {"other-tool",
       [](const fs::path& d) {
         WriteFileBytes((d / "manifest.json").string(), "{\n  \"tool\": \"other\",\n  \"files\": {}\n}\n");
       },
       " is not a manifest written by tallowmere: unknown member \"tool\"", true},
  };
  for (const Case& c : cases) {
    const std::string name = copy(c.name);
    c.change(dir_.path() / name);
    const RunResult r = verify(name);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    const std::string shown = c.ofManifest ? (dir_.path() / name / "manifest.json").string() : path(name);
    EXPECT_EQ(r.err, "error: " + shown + c.error + "\n") << c.name;
  }
  const RunResult none = verify("nowhere");
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(none.err.starts_with("error: open " + path("nowhere") + ": ")) << none.err;
}

// changes.csv is verified exactly when the manifest lists it: made and
// compared like the others, named in the directory check when one side
// lacks it.
TEST_F(Verify, ThePopulationIsVerifiedWhenItsManifestListsIt) {
  const RunResult made = RunCli({"report", "--extract", extract_, "--config", config_, "--repo",
                                 repo_->dir().string(), "--out", path("population"), "--population"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string withChanges =
      "report.html: ok\nfindings.csv: ok\nsummary.json: ok\nchanges.csv: ok\nmanifest.json: ok\n";
  const RunResult r = verify("population");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, kInputsOk + withChanges + kVerified);

  // The same four files beside it, byte for byte.
  for (const char* file : {"report.html", "findings.csv", "summary.json"}) {
    EXPECT_EQ(ReadFileBytes(path(std::string("population/") + file)), ReadFileBytes(path(std::string("evidence/") + file)))
        << file;
  }

  const std::string changed = "population-row";
  fs::copy(dir_.path() / "population", dir_.path() / changed);
  const std::string file = path(changed + "/changes.csv");
  WriteFileBytes(file, ReplaceOnce(ReadFileBytes(file), ",Order entry,", ",Inventory,"));
  const RunResult row = verify(changed);
  EXPECT_EQ(row.status, 2);
  EXPECT_NE(row.out.find("summary.json: ok\nchanges.csv: differs at line 2, byte "), std::string::npos) << row.out;
  EXPECT_NE(row.out.find("; nor does it match its manifest's SHA-256\nmanifest.json: ok\n"
                         "not verified: 1 of 5 files differ from what this build makes from these inputs\n"),
            std::string::npos)
      << row.out;

  const std::string lacking = "population-lacking";
  fs::copy(dir_.path() / "population", dir_.path() / lacking);
  fs::remove(dir_.path() / lacking / "changes.csv");
  const RunResult without = verify(lacking);
  EXPECT_EQ(without.status, 2);
  EXPECT_EQ(without.err, "error: " + path(lacking) + " is not an evidence directory: it has no changes.csv\n");

  const std::string unlisted = copy("unlisted");
  fs::copy(dir_.path() / "population" / "changes.csv", dir_.path() / unlisted / "changes.csv");
  const RunResult extra = verify(unlisted);
  EXPECT_EQ(extra.status, 2);
  EXPECT_EQ(extra.err, "error: " + path(unlisted) +
                           " is not an evidence directory: it holds changes.csv, which its manifest does not list\n");
}

// Evidence whose revision is another build's: the page and the manifest
// carry it; everything else is this build's, and is still checked.
TEST_F(Verify, EvidenceOfAnotherBuildIsSaidSoAndStillChecked) {
  const RunResult version = RunCli({"--version"});
  const std::string ours = version.out.substr(11, 40);
  const std::string theirs(40, ours[0] == 'a' ? 'b' : 'a');
  const std::string name = copy("other-build");
  const fs::path d = dir_.path() / name;
  auto read = [&](const char* file) { return ReadFileBytes((d / file).string()); };
  const std::string page = ReplaceAll(read("report.html"), ours, theirs);
  WriteFileBytes((d / "report.html").string(), page);
  auto manifest = render::ReadManifest(read("manifest.json"));
  ASSERT_TRUE(manifest) << manifest.error();
  manifest->outputs[render::Output::ReportHtml] = base::digest(page);
  WriteFileBytes((d / "manifest.json").string(),
                 render::ManifestJson(theirs, manifest->gitHead, manifest->inputs, manifest->outputs,
                                      manifest->Files()));

  const std::string said = "build: the evidence was made by build " + theirs + ", this is build " + ours +
                           "; every byte but the revision it records is compared\n";
  const RunResult r = verify(name);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, kInputsOk + said + kAllOk +
                       "verified: every file is what this build makes from these inputs, but for the build revision "
                       "it records\n");

  WriteFileBytes((d / "findings.csv").string(), ReplaceOnce(read("findings.csv"), "high", "HIGH"));
  const RunResult changed = verify(name);
  EXPECT_EQ(changed.status, 2);
  EXPECT_NE(changed.out.find(said + "report.html: ok\nfindings.csv: differs at line 2, byte 30"), std::string::npos)
      << changed.out;
}

}  // namespace
}  // namespace tallowmere::testing
