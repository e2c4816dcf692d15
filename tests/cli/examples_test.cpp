// The bundled examples, run as a user runs them: each keeps its verdict and
// its counts, and the main one, correlated with the clone that
// examples/make-repo.sh builds, keeps every finding down to the commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audit/ingest/csv_reader.h"

#include "base/digest.h"
#include "support/run_cli.h"
#include "support/text_edit.h"

namespace tallowmere::testing {
namespace {

std::string source(const std::string& relative) { return std::string(TM_SOURCE_DIR) + "/" + relative; }

// The fixed history of examples/make-repo.sh ends in this commit.
constexpr const char* kExampleHead = "88a03e28abda0f30b3454fb5577e0714a94b8cb0";

struct Example {
  const char* name;
  const char* extract;
  const char* config;
  bool withRepo;
  const char* verdict;
  const char* summary;
};

class ExampleRun : public ::testing::Test {
 protected:
  // Builds the example clone once for the whole suite; the script refuses an
  // existing path, so a fresh directory is used.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    repo_ = (dir_->path() / "clone").string();
    const std::string cmd = "bash '" + source("examples/make-repo.sh") + "' '" + repo_ + "' >/dev/null 2>&1";
    status_ = std::system(cmd.c_str());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  struct Outcome {
    RunResult result;
    std::string out;
  };

  static Outcome run(const Example& e, bool population = false) {
    Outcome o;
    // Output directories are never reused, so each run gets its own.
    o.out = (dir_->path() / (std::string("out-") + e.name + "-" + std::to_string(++runs_))).string();
    std::vector<std::string> args = {"report", "--extract", source(e.extract), "--config", source(e.config)};
    if (e.withRepo) {
      args.insert(args.end(), {"--repo", repo_});
    }
    args.insert(args.end(), {"--out", o.out});
    if (population) args.push_back("--population");
    o.result = RunCli(args);
    return o;
  }

  static std::string read(const Outcome& o, const std::string& file) {
    return dir_->Read(std::filesystem::path(o.out).filename().string() + "/" + file);
  }

  static inline TempDir* dir_ = nullptr;
  static inline std::string repo_;
  static inline int status_ = -1;
  static inline int runs_ = 0;
};

const Example kMainWithGit = {
    "main-git", "examples/extract.csv", "examples/tallowmere.yaml", true,
    "Incomplete coverage — not assessable; recorded changes are not a complete audit",
    R"({
  "events_per_kind": {
    "CO": 55,
    "DO": 55,
    "OM": 6,
    "OR": 6,
    "ZC": 24
  },
  "findings_per_kind": {
    "author_changed_production": 4,
    "coverage_gap": 3,
    "developer_changed_production": 5,
    "no_source_commit": 2,
    "out_of_band_restore": 2,
    "unaudited_object": 2,
    "unknown_profile": 3
  },
  "coverage_complete": false,
  "window_seconds": 86400,
  "release": "7.5"
}
)"};

#ifdef _WIN32
// The clone is made by a shell script, which Windows cannot run.
#define SKIP_WITHOUT_SHELL() \
  GTEST_SKIP() << "examples/make-repo.sh is a shell script; scripts/windows.sh --test runs the examples under " \
                  "wine and compares them byte for byte with the Linux build"
#else
#define SKIP_WITHOUT_SHELL()
#endif

TEST_F(ExampleRun, EveryExampleKeepsItsVerdictAndCounts) {
  SKIP_WITHOUT_SHELL();
  ASSERT_EQ(status_, 0) << "examples/make-repo.sh failed";
  const Example examples[] = {
      kMainWithGit,
      // Without the clone the findings that need the history disappear; the
      // others stay.
      {"main", "examples/extract.csv", "examples/tallowmere.yaml", false,
       "Incomplete coverage — not assessable; recorded changes are not a complete audit",
       R"({
  "events_per_kind": {
    "CO": 55,
    "DO": 55,
    "OM": 6,
    "OR": 6,
    "ZC": 24
  },
  "findings_per_kind": {
    "coverage_gap": 3,
    "developer_changed_production": 5,
    "out_of_band_restore": 2,
    "unaudited_object": 2,
    "unknown_profile": 3
  },
  "coverage_complete": false,
  "window_seconds": 86400,
  "release": "7.5"
}
)"},
      {"clean", "examples/clean/extract.csv", "examples/clean/tallowmere.yaml", false,
       "Coverage checks complete — no findings in the recorded evidence",
       R"({
  "events_per_kind": {
    "CO": 13,
    "DO": 13,
    "OM": 1,
    "OR": 1,
    "ZC": 1
  },
  "findings_per_kind": {},
  "coverage_complete": true,
  "window_seconds": 86400,
  "release": "7.5"
}
)"},
      // The night the clock goes back lasts nine hours, not eight.
      {"dst", "examples/dst/extract.csv", "examples/tallowmere.yaml", false,
       "Coverage checks complete — 2 findings need explanation",
       R"({
  "events_per_kind": {
    "CO": 9,
    "DO": 9,
    "OR": 1,
    "ZC": 7
  },
  "findings_per_kind": {
    "developer_changed_production": 1,
    "unknown_profile": 1
  },
  "coverage_complete": true,
  "window_seconds": 32400,
  "release": "7.5"
}
)"},
  };
  for (const Example& e : examples) {
    const Outcome o = run(e);
    ASSERT_EQ(o.result.status, 0) << e.name << ": " << o.result.err;
    EXPECT_EQ(o.result.err, "") << e.name;
    EXPECT_EQ(o.result.out, std::string(e.verdict) + "\nEvidence written to " + o.out + "\n") << e.name;
    EXPECT_EQ(read(o, "summary.json"), e.summary) << e.name;
  }
}

TEST_F(ExampleRun, MainExampleFindingsWithTheClone) {
  SKIP_WITHOUT_SHELL();
  ASSERT_EQ(status_, 0) << "examples/make-repo.sh failed";
  const Outcome o = run(kMainWithGit);
  ASSERT_EQ(o.result.status, 0) << o.result.err;
  EXPECT_NE(read(o, "manifest.json").find(std::string("\"git_head\": \"") + kExampleHead + "\""),
            std::string::npos);
  // The order is the report's: coverage first, then high findings by time,
  // then medium ones. The merge that resolved a conflict on ORDENT names no
  // author; the one-sided merge leaves Thomas the author of INVRPT.
  EXPECT_EQ(read(o, "findings.csv"),
            "kind,severity,event_ref,timestamp,object_library,object_name,object_type,profile,person,commit_ref,"
            "detail\n"
            "coverage_gap,high,,,,,,,,,Missing or inconsistent object inventory for INVDTA\n"
            "coverage_gap,high,,,,,,,,,No readable receiver from 2025-03-12T12:00:00+01:00 to "
            "2025-03-12T12:45:00+01:00\n"
            "coverage_gap,high,,,,,,,,,QAUDLVL missing or unavailable: *OBJMGT\n"
            "unaudited_object,high,,,ORDDTA,ORDHIST,*FILE,,,,\"Object auditing is *NONE (unavailable, *USRPRF or "
            "*NONE is not full change auditing)\"\n"
            "unaudited_object,high,,,FINLIB,FINRPT,*PGM,,,,\"Object auditing is *USRPRF (unavailable, *USRPRF or "
            "*NONE is not full change auditing)\"\n"
            "author_changed_production,high,AUDLIB/AUDRCV0312/4418729,2025-03-12T09:12:30.11833+01:00,ORDLIB,ORDVAL,"
            "*PGM,CDUBOIS2,Claire Dubois,88a03e28abda0f30b3454fb5577e0714a94b8cb0,The last prior source author also "
            "changed the production object\n"
            "developer_changed_production,high,AUDLIB/AUDRCV0312/4418729,2025-03-12T09:12:30.11833+01:00,ORDLIB,"
            "ORDVAL,*PGM,CDUBOIS2,Claire Dubois,88a03e28abda0f30b3454fb5577e0714a94b8cb0,A developer profile changed "
            "a production object\n"
            "developer_changed_production,high,AUDLIB/AUDRCV0312/4418857,2025-03-12T10:48:02+01:00,INVLIB,INVUPD,"
            "*PGM,KBENALI,Karim Benali,ee06c3f8d1ae2fb2aed77e761c9f740b10b68b79,A developer profile changed a "
            "production object\n"
            "developer_changed_production,high,AUDLIB/AUDRCV0312/4418917,2025-03-12T11:20:44+01:00,INVDTA,STOCK,"
            "*FILE,MLEFEVRE,Marc Lefèvre,686d0170c9bc5e84a547257f64af939cbb8974d2,A developer profile changed a "
            "production object\n"
            "out_of_band_restore,high,AUDLIB/AUDRCV0312/4418917,2025-03-12T11:20:44+01:00,INVDTA,STOCK,*FILE,"
            "MLEFEVRE,Marc Lefèvre,686d0170c9bc5e84a547257f64af939cbb8974d2,Restore performed outside a configured "
            "service profile\n"
            "author_changed_production,high,AUDLIB/AUDRCV0314/4419061,2025-03-12T14:05:09+01:00,FINLIB,ARCASH,*PGM,"
            "SMARTINQA,Sophie Martin,71ae930474edfe2b5d56008f72ac06d63a1c4416,The last prior source author also "
            "changed the production object\n"
            "developer_changed_production,high,AUDLIB/AUDRCV0314/4419061,2025-03-12T14:05:09+01:00,FINLIB,ARCASH,"
            "*PGM,SMARTINQA,Sophie Martin,71ae930474edfe2b5d56008f72ac06d63a1c4416,A developer profile changed a "
            "production object\n"
            "author_changed_production,high,AUDLIB/AUDRCV0314/4419203,2025-03-12T15:30:00+01:00,INVLIB,INVRPT,*PGM,"
            "TBERNARD,Thomas Bernard,e594f4aa746beedcd0fe04c931b31887099ebe88,The last prior source author also "
            "changed the production object\n"
            "developer_changed_production,high,AUDLIB/AUDRCV0314/4419203,2025-03-12T15:30:00+01:00,INVLIB,INVRPT,"
            "*PGM,TBERNARD,Thomas Bernard,e594f4aa746beedcd0fe04c931b31887099ebe88,A developer profile changed a "
            "production object\n"
            "author_changed_production,high,AUDLIB/AUDRCV0314/4419233,2025-03-12T16:05:31+01:00,FINLIB,GLPOST,*PGM,"
            "NHADDAD,Nadia Haddad,c78254a165f84a53f5467ab1f8650a699ede562d,The last prior source author also changed "
            "the production object\n"
            "out_of_band_restore,high,AUDLIB/AUDRCV0315/4419627,2025-03-12T22:47:00+01:00,FINLIB,GLPOST,*PGM,QSECOFR,"
            "Unresolved: QSECOFR,c78254a165f84a53f5467ab1f8650a699ede562d,Restore performed outside a configured "
            "service profile\n"
            "no_source_commit,medium,AUDLIB/AUDRCV0311/4418424,2025-03-12T03:12:07+01:00,ORDLIB,ORDTMP,*PGM,QSECOFR,"
            "Unresolved: QSECOFR,,No prior local commit maps to this object's source\n"
            "unknown_profile,medium,AUDLIB/AUDRCV0311/4418424,2025-03-12T03:12:07+01:00,ORDLIB,ORDTMP,*PGM,QSECOFR,"
            "Unresolved: QSECOFR,,Profile is not assigned to a person or service in the configuration\n"
            "no_source_commit,medium,AUDLIB/AUDRCV0312/4418846,2025-03-12T10:30:00.412+01:00,ORDLIB,ORDENT,*PGM,"
            "DEPLOY,Service: DEPLOY,253123d2fb47bc2108fd5260f96d3bd692dd5a93,Merge combines or resolves this source; "
            "a single prior source author cannot be established\n"
            "unknown_profile,medium,AUDLIB/AUDRCV0314/4419520,2025-03-12T19:58:03+01:00,ORDDTA,CUSTMST,*FILE,TMPADMIN,"
            "Unresolved: TMPADMIN,908b9e7c4a834cb55a9194c3ca84b54d42bef606,Profile is not assigned to a person or "
            "service in the configuration\n"
            "unknown_profile,medium,AUDLIB/AUDRCV0315/4419627,2025-03-12T22:47:00+01:00,FINLIB,GLPOST,*PGM,QSECOFR,"
            "Unresolved: QSECOFR,c78254a165f84a53f5467ab1f8650a699ede562d,Profile is not assigned to a person or "
            "service in the configuration\n");
}

// One change as the page lists it in its application's section, and as
// changes.csv has it: application, time, entry type, commit, reference.
using Listed = std::vector<std::string>;

// The text between `open` and `close` from `at` on, moving `at` past it;
// npos when there is none.
std::string between(const std::string& s, std::size_t& at, const std::string& open, const std::string& close) {
  const std::size_t from = s.find(open, at);
  if (from == std::string::npos) {
    at = std::string::npos;
    return "";
  }
  const std::size_t to = s.find(close, from + open.size());
  at = to + close.size();
  return s.substr(from + open.size(), to - from - open.size());
}

std::vector<Listed> pageChanges(const std::string& page) {
  std::vector<Listed> listed;
  const std::string heading = R"(<h2><span class="n">03</span> Production changes · )";
  for (std::size_t at = 0;;) {
    const std::string app = between(page, at, heading, "</h2>");
    if (at == std::string::npos) break;
    const std::string rows = between(page, at, "", "</section>");
    for (std::size_t r = 0;;) {
      const std::string when = between(rows, r, R"(<td data-l="When" class="mono">)", "</td>");
      if (r == std::string::npos) break;
      const std::string evidence = between(rows, r, R"(<td data-l="Evidence" class="mono">)", "</td>");
      const std::size_t w = when.find("<br>"), e = evidence.find("<br>");
      const std::string commit = evidence.substr(0, e);
      // The page writes "+" as a character reference.
      listed.push_back({app, ReplaceAll(when.substr(0, w), "&#43;", "+"), when.substr(w + 4), commit == "No source correlation" ? "" : commit,
                        evidence.substr(e + 4)});
    }
  }
  return listed;
}

std::vector<Listed> populationChanges(const std::string& csv) {
  std::vector<Listed> listed;
  audit::CsvReader reader(csv, ',');
  EXPECT_EQ(reader.Next(), audit::CsvReader::Step::Record);
  while (reader.Next() == audit::CsvReader::Step::Record) {
    const auto c = reader.cells();
    EXPECT_EQ(c.size(), 15U);
    listed.push_back({std::string(c[8]), std::string(c[1]), std::string(c[2]), std::string(c[11]), std::string(c[0])});
  }
  return listed;
}

// changes.csv holds the changes the page's sections list, in their order;
// the other files are those of a run without it.
TEST_F(ExampleRun, ThePopulationIsThePagesSections) {
  SKIP_WITHOUT_SHELL();
  ASSERT_EQ(status_, 0) << "examples/make-repo.sh failed";
  const Example examples[] = {
      kMainWithGit,
      {"main", "examples/extract.csv", "examples/tallowmere.yaml", false, "", ""},
      {"clean", "examples/clean/extract.csv", "examples/clean/tallowmere.yaml", false, "", ""},
      {"dst", "examples/dst/extract.csv", "examples/tallowmere.yaml", false, "", ""},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    const Outcome with = run(e, true);
    const Outcome without = run(e);
    ASSERT_EQ(with.result.status, 0) << with.result.err;
    const std::string page = read(with, "report.html");
    const std::vector<Listed> listed = pageChanges(page);
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(populationChanges(read(with, "changes.csv")), listed);
    for (const char* file : {"report.html", "findings.csv", "summary.json"}) {
      EXPECT_EQ(read(with, file), read(without, file)) << file;
    }
    EXPECT_NE(read(with, "manifest.json").find("\"changes.csv\": \"" + base::digest(read(with, "changes.csv"))),
              std::string::npos);
  }
  // A change with a commit and two findings, whole, in the order raised.
  const Outcome o = run(kMainWithGit, true);
  EXPECT_NE(read(o, "changes.csv")
                .find("\nAUDLIB/AUDRCV0312/4418729,2025-03-12T09:12:30.11833+01:00,CO,ORDLIB,ORDVAL,*PGM,,,Order entry,"
                      "CDUBOIS2,Claire Dubois,88a03e28abda0f30b3454fb5577e0714a94b8cb0,cdubois@laptop.corp.example,"
                      "2025-03-12T08:40:00+01:00,developer_changed_production author_changed_production\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tallowmere::testing
