// Writes a full sample report.html for the real-browser check in
// tests/browser when TM_SAMPLE_REPORT names the file to write; skipped
// otherwise. The sample has enough findings to run over several printed
// pages, hostile texts, an attached receiver and an application without
// changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "base/zone.h"
#include "generated.h"
#include "support/zones.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallowmere::render {
namespace {

TEST(SamplePage, WritesReportForBrowserCheck) {
  const char* path = std::getenv("TM_SAMPLE_REPORT");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "TM_SAMPLE_REPORT not set";

  const cctz::time_zone zone = testing::ParisZone();
  const std::int64_t midnight = 1740783600;  // 2025-03-01T00:00:00+01:00
  const auto at = [&](std::int64_t seconds) { return base::Instant(midnight + seconds, 0, zone); };
  static const audit::Commit commit{.Hash = "9fceb02d0ae598e95dc970b74767f19372d61af8",
                                    .AuthorEmail = "joe@example.com"};

  audit::Report r;
  audit::Coverage& c = r.Coverage;
  c.Window = {at(0), at(86400)};
  c.ObservedAt = at(86400);
  c.Receivers = {
      {.Library = "QSYS", .Name = "QAUD0001", .Status = "SAVED", .Attach = at(-3600), .Detach = at(21600)},
      {.Library = "QSYS", .Name = "QAUD0002", .Status = "DAMAGED", .Attach = at(21600), .Detach = at(30600)},
      {.Library = "QSYS", .Name = "QAUD0003", .Status = "ATTACHED", .Attach = at(30600)}};
  c.Sysvals = {{"QAUDCTL", "*AUDLVL *OBJAUD *NOQTEMP"}, {"QAUDLVL", "*CREATE *DELETE *AUDLVL2"},
               {"QAUDLVL2", "*OBJMGT"}};
  c.Objects = {{{"PRODLIB", "ORDENT", "*PGM"}, "*CHANGE"}, {{"PRODLIB", "ORDFILE", "*FILE"}, "*NONE"}};
  c.Inventory = {{"ARLIB", 0}, {"PRODLIB", 2}};
  c.Gaps = {{at(21600), at(30600)}};
  c.UnauditedObjects = {{"PRODLIB", "ORDFILE", "*FILE"}};
  c.Levels = {{"*CREATE", true}, {"*DELETE", true}, {"*OBJMGT", true}, {"*SAVRST", false}};
  c.Missing = {"No readable receiver from 2025-03-01T06:00:00+01:00 to 2025-03-01T08:30:00+01:00",
               "QAUDLVL missing or unavailable: *SAVRST"};
  c.Complete = false;
  for (const auto& m : c.Missing) {
    const audit::CoverageDetail& detail = r.CoverageDetails.emplace_back(audit::CoverageDetail{m, {}});
    r.Findings.push_back({.Kind = "coverage_gap", .Coverage = &detail});
  }
  r.Findings.push_back(
      {.Kind = "unaudited_object",
       .Coverage = &r.CoverageDetails.emplace_back(audit::CoverageDetail{
           "Object auditing is *NONE (unavailable, *USRPRF or *NONE is not full change auditing)",
           {"PRODLIB", "ORDFILE", "*FILE"}})});

  std::vector<audit::AuditEvent> events;
  events.reserve(40);  // the changes point at them
  audit::Section orders{"Order entry <Core> & \"Billing\"", {}};
  for (int i = 0; i < 40; ++i) {
    audit::AuditEvent& e = events.emplace_back(audit::AuditEvent{
        .Type = i % 5 == 0 ? "OM" : "ZC", .Timestamp = at(32400 + i * 600), .Sequence = std::to_string(1000 + i),
        .Profile = i % 3 == 0 ? "QSECOFR" : "DEVJOE", .Object = {"PRODLIB", "PGM" + std::to_string(i), "*PGM"},
        .ReceiverLibrary = "QSYS", .ReceiverName = "QAUD0003"});
    if (e.Type == "OM") e.PreviousObject = {"PRODLIB", "OLD" + std::to_string(i), "*PGM"};
    const bool known = e.Profile == "DEVJOE";
    orders.Events.push_back({&e, known ? "Joe Dev" : "Unresolved: QSECOFR", known ? &commit : nullptr});
  }
  r.Sections = {orders, {"Receivables", {}}};
  for (const audit::EventResult& change : r.Sections[0].Events) {
    if (change.Commit != nullptr) {
      r.Findings.push_back({.Kind = "developer_changed_production", .Raised = audit::kRaisedDeveloper, .Change = &change});
    } else {
      r.Findings.push_back({.Kind = "unknown_profile", .Severity = audit::Severity::Medium,
                            .Raised = audit::kRaisedUnknown, .Change = &change});
    }
  }
  std::stable_sort(r.Findings.begin(), r.Findings.end(),
                   [](const audit::Finding& a, const audit::Finding& b) { return a.Severity < b.Severity; });
  r.EventCount = static_cast<std::int64_t>(orders.Events.size());
  r.Verdict = "Incomplete coverage — not assessable; recorded changes are not a complete audit";
  r.GitEnabled = true;

  const std::map<std::string, std::string> meta = {
      {"system_name", "PROD1"}, {"release", "7.5"}, {"ptf_level", "SF99750 24"}};
  const testing::Generated made = testing::GenerateInMemory(
      r, {.metadata = meta, .version = "0123456789abcdef0123456789abcdef01234567", .inputs = {std::string(64, 'e'), ""}});
  ASSERT_TRUE(made.status.ok()) << made.status.error();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << made["report.html"];
  ASSERT_TRUE(out.good()) << path;
}

}  // namespace
}  // namespace tallowmere::render
