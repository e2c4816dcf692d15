// Report runs given a Git clone: the history reaches the evidence, and a
// clone that cannot be read ends the run with one line and no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "audit/git/git_fixture.h"
#include "audit/ingest/extract_builder.h"
#include "support/run_cli.h"

namespace tallowmere::testing {
namespace {

// The helper report() runs the report command inside a temporary directory, on the minimal example
// extract and config plus a given clone path, and hands back the run result with the output path.
// The first and last tests go through it, one with a good clone and one with two unusable ones.
// The middle test needs its own extract and mapping, so it calls RunCli directly and compares
// findings.csv as a whole. Commit hashes are taken while each history is built and then looked for
// in the outputs.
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
  // Taken after the commit, since the hash exists only then; the same value is searched for in
  // both the manifest and the page.
  const std::string head = repo.Head();

  const GitReport run = report(dir, repo.dir().string());
  // Fatal on purpose: the reads below need an output directory, which a failed run does not leave.
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  EXPECT_NE(run.result.out.find("Evidence written to " + run.out), std::string::npos);
  EXPECT_NE(dir.Read("out/manifest.json").find("\"git_head\": \"" + head + "\""), std::string::npos);
  EXPECT_NE(dir.Read("out/report.html").find(head), std::string::npos);
}

// Directory names committed from an 8-bit code page (the byte E9 alone is
// not UTF-8) still map to their objects, in a plain commit and in a merge.
// Older commits of the same objects under valid names show what a path that
// failed to map would leave: the wrong commit and the wrong findings.
TEST(GitRun, PathsThatAreNotUtf8MapToTheirObjects) {
  SKIP_WITH_NAMES_WINDOWS_CANNOT_HOLD();
  TempDir dir;
  Repo repo(dir.path() / "clone");
  // The five commits run from 07:00 to 09:00 at +01:00, ahead of both events at 10:00 and 10:30
  // Paris time, so each of them counts as prior source.
  const Who ann{"ann@example.com", "2025-03-03T07:00:00+01:00", "2025-03-03T07:00:00+01:00"};
  const Who joe{"joe@example.com", "2025-03-03T08:00:00+01:00", "2025-03-03T08:00:00+01:00"};
  const Who joeSide{"joe@example.com", "2025-03-03T08:15:00+01:00", "2025-03-03T08:15:00+01:00"};
  const Who annMain{"ann@example.com", "2025-03-03T08:30:00+01:00", "2025-03-03T08:30:00+01:00"};
  const Who merger{"ann@example.com", "2025-03-03T09:00:00+01:00", "2025-03-03T09:00:00+01:00"};

  repo.Write("odd/ascii/ORDENTD.module", "1\n");
  repo.Write("odd/ascii/ORDMRG.module", "1\n");
  repo.Commit("valid names", ann);
  // Joe's version replaces Ann's as the latest source of ORDENTD. If this path were dropped, Ann's
  // 07:00 commit would be cited and the finding against Joe as author would vanish.
  repo.Write("odd/bytes\xE9/ORDENTD.module", "2\n");
  const std::string plain = repo.Commit("legacy name", joe);
  repo.Git({"checkout", "-q", "-b", "side"});
  repo.Write("odd/caf\xE9/ORDMRG.module", "side\n");
  repo.Commit("side", joeSide);
  repo.Git({"checkout", "-q", "main"});
  // Gives main a commit of its own, so the two branches really diverge. The path lies outside
  // odd/, so the mapping pattern ignores it.
  repo.Write("docs/readme", "main\n");
  repo.Commit("main", annMain);
  // With --no-commit the merge stays open after combining the trees, which lets the next write
  // change the file before Commit() concludes it.
  repo.Git({"merge", "-q", "--no-ff", "--no-commit", "side"});
  // Content of the merge's own: it matches neither parent, so the merge keeps the path.
  repo.Write("odd/caf\xE9/ORDMRG.module", "merged\n");
  const std::string merge = repo.Commit("merge side", merger);

  audit::testing::ExtractBuilder b;
  b.Receiver()
      .Sysval("QAUDCTL", "*AUDLVL *OBJAUD")
      .Sysval("QAUDLVL", "*CREATE *DELETE *OBJMGT *SAVRST")
      .Objaudit("ORDLIB", "ORDENTD", "*MODULE", "*CHANGE")
      .Objaudit("ORDLIB", "ORDMRG", "*MODULE", "*CHANGE")
      .Inventory("ORDLIB", "2")
      .Event({{"object_name", "ORDENTD"}, {"object_type", "*MODULE"}})
      .Event({{"entry_timestamp", "2025-03-03 10:30:00"}, {"user_name", "APPANN"}, {"object_name", "ORDMRG"},
              {"object_type", "*MODULE"}});
  const std::string extract = dir.Write("extract.csv", b.Build());
  // The pattern's first group yields the object name and the second the extension:
  // odd/ascii/ORDMRG.module gives ORDMRG and module. The .* has to run across the E9 byte for the
  // legacy directories to match.
  const std::string config = dir.Write("tallowmere.yaml", R"(system_timezone: Europe/Paris
production_libraries: [ORDLIB]
applications:
  - name: Order entry
    libraries: [ORDLIB]
people:
  - name: Joe Developer
    profiles: [DEVJOE]
    emails: [joe@example.com]
    roles: [developer]
  - name: Ann Approver
    profiles: [APPANN]
    emails: [ann@example.com]
    roles: [approver]
source_mapping:
  - pattern: '(?s)^odd/.*/([A-Z][A-Z0-9]*)\.([a-z]+)$'
)");
  const std::string out = (dir.path() / "out").string();
  const RunResult r =
      RunCli({"report", "--extract", extract, "--config", config, "--repo", repo.dir().string(), "--out", out});
  ASSERT_EQ(r.status, 0) << r.err;

  // Joe's change yields two high rows, both citing his commit. Ann is an approver, so her change
  // yields only the medium row, citing the merge and not the side commit.
  EXPECT_EQ(dir.Read("out/findings.csv"),
            "kind,severity,event_ref,timestamp,object_library,object_name,object_type,profile,person,commit_ref,"
            "detail\n"
            "author_changed_production,high,AUDLIB/AUDRCV0001/1,2025-03-03T10:00:00+01:00,ORDLIB,ORDENTD,*MODULE,"
            "DEVJOE,Joe Developer," + plain + ",The last prior source author also changed the production object\n"
            "developer_changed_production,high,AUDLIB/AUDRCV0001/1,2025-03-03T10:00:00+01:00,ORDLIB,ORDENTD,"
            "*MODULE,DEVJOE,Joe Developer," + plain + ",A developer profile changed a production object\n"
            "no_source_commit,medium,AUDLIB/AUDRCV0001/2,2025-03-03T10:30:00+01:00,ORDLIB,ORDMRG,*MODULE,APPANN,"
            "Ann Approver," + merge + ",Merge combines or resolves this source; a single prior source author "
            "cannot be established\n");
}

TEST(GitRun, UnreadableCloneEndsTheRunWithoutOutput) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "plain");
  Repo origin(dir.path() / "origin");
  origin.Write("src/ordent.pgm", "1\n");
  // Two commits are needed: a clone of depth 1 then lacks the first one and is truly shallow.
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
  // Both cases share one directory and thus one output path, so a directory left by the first
  // would also fail the second.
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
