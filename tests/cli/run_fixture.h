#pragma once

// Inputs and checks shared by the fault and hostile-input runs: a small valid
// configuration and extract kept here as text (so the runs do not depend on
// the shipped examples), one report run into a fresh directory, and the
// leftovers a run may leave beside its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "audit/ingest/extract_builder.h"
#include "base/utf8.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/run_cli.h"

namespace tallowmere::testing {

namespace fs = std::filesystem;

inline const std::string kValidConfig = R"(system_timezone: Europe/Paris
production_libraries: [ORDLIB, INVLIB]
applications:
  - name: Order entry
    libraries: [ORDLIB]
  - name: Inventory
    libraries: [INVLIB]
people:
  - name: Joe Developer
    profiles: [DEVJOE]
    emails: [joe@example.com]
    roles: [developer]
  - name: Ann Approver
    profiles: [APPANN]
    emails: [ann@example.com]
    roles: [approver]
service_profiles:
  - profile: DEPLOY
    purpose: deployment
source_mapping:
  - pattern: '^src/([^/]+)\.([a-z]+)$'
)";

// A valid extract whose run raises findings of several kinds; `event` is laid
// over every event row. More rows may be added before Build().
inline audit::testing::ExtractBuilder ValidExtract(const audit::testing::Cells& event = {}) {
  audit::testing::ExtractBuilder b;
  b.Receiver()
      .Sysval("QAUDCTL", "*AUDLVL *OBJAUD")
      .Sysval("QAUDLVL", "*CREATE *DELETE *OBJMGT *SECURITY *SAVRST *SYSMGT")
      .Sysval("QAUDLVL2", "*NONE")
      .Objaudit("ORDLIB", "ORDENT", "*PGM", "*CHANGE")
      .Objaudit("INVLIB", "STOCK", "*FILE", "*ALL")
      .Inventory("ORDLIB", "1")
      .Inventory("INVLIB", "1");
  auto with = [&](audit::testing::Cells c) {
    for (const auto& [k, v] : event) c[k] = v;
    return c;
  };
  b.Event(with({}))
      .Event(with({{"user_name", "MALLORY"}, {"entry_type", "CO"}}))
      .Event(with({{"user_name", "DEPLOY"}, {"object_library", "INVLIB"}, {"object_name", "STOCK"},
                   {"object_type", "*FILE"}, {"entry_type", "OR"}}));
  return b;
}

// ValidExtract with `events` more events, from 5000 users in turn: a run
// that takes a noticeable time, most of it making the output files, whose
// report is far larger than 64 KiB from 2000 events on.
inline std::string LargeExtract(int events) {
  audit::testing::ExtractBuilder b = ValidExtract();
  for (int i = 0; i < events; ++i) b.Event({{"user_name", "U" + std::to_string(i % 5000)}});
  return b.Build();
}

struct ReportRun {
  RunResult result;
  fs::path out;
  bool published = false;
  std::map<std::string, std::string> files;  // what landed in the target
};

// Writes both inputs into dir and runs a report into dir/out.
inline ReportRun RunReport(const TempDir& dir, const std::string& extract, const std::string& config = kValidConfig) {
  ReportRun run;
  const std::string e = dir.Write("extract.csv", extract);
  const std::string c = dir.Write("tallowmere.yaml", config);
  run.out = dir.path() / "out";
  run.result = RunCli({"report", "--extract", e, "--config", c, "--out", run.out.string()});
  run.published = fs::exists(run.out);
  if (run.published) {
    for (const auto& entry : fs::directory_iterator(run.out)) {
      run.files[entry.path().filename().string()] = dir.Read("out/" + entry.path().filename().string());
    }
  }
  return run;
}

inline std::vector<std::string> StagingDirs(const fs::path& dir) {
  std::vector<std::string> names;
  for (const std::string& name : Entries(dir)) {
    if (name.rfind(".tallowmere-", 0) == 0) names.push_back(name);
  }
  return names;
}

// A failed run: status 2, nothing on standard output, exactly one line on
// standard error that starts with "error: ".
inline void ExpectOneErrorLine(const RunResult& r, const std::string& context = "") {
  EXPECT_EQ(r.status, 2) << context << "\n" << r.err.substr(0, 500);
  EXPECT_EQ(r.out, "") << context;
  EXPECT_EQ(r.err.rfind("error: ", 0), 0U) << context << "\n" << r.err.substr(0, 500);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << context << "\n" << r.err.substr(0, 500);
  if (!r.err.empty()) {
    EXPECT_EQ(r.err.back(), '\n') << context;
  }
}

inline bool ValidUtf8(std::string_view s) {
  while (!s.empty()) {
    const base::DecodedRune r = base::DecodeRune(s);
    if (!r.valid) return false;
    s.remove_prefix(r.size);
  }
  return true;
}

}  // namespace tallowmere::testing
