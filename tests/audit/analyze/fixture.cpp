/*
 * Builds the configuration, extract, events and commits the analysis tests start from, and runs
 * the analysis on them. ThreeApps and CompleteExtract are a pair: used together unchanged they
 * give complete coverage and no findings, and a test then adds events or removes evidence to cause
 * what it checks. Both are filled in directly, without ParseConfig, so their names are written
 * already trimmed and upper-cased.
 */
#include "fixture.h"

#include "support/zones.h"

namespace tallowmere::audit::testing {

Instant Paris(int y, int mo, int d, int h, int mi, int s, int nanos) {
  const cctz::time_zone paris = tallowmere::testing::ParisZone();
  // A time that occurs twice when clocks go back takes its first occurrence; one skipped in spring
  // takes the moment of the change.
  const auto tp = cctz::convert(cctz::civil_second(y, mo, d, h, mi, s), paris);
  return Instant(tp.time_since_epoch().count(), nanos, paris);
}

Instant WithOffset(const Instant& t, int hours) { return t.In(cctz::fixed_time_zone(cctz::seconds(hours * 3600))); }

Config ThreeApps() {
  Config c;
  c.SystemTimezone = "Europe/Paris";
  // Keep these four libraries in step with Inventory in CompleteExtract.
  c.ProductionLibraries = {"PRODLIB", "BILLLIB", "BILLLIB2", "STOCKLIB"};
  c.Applications = {{"Orders", {"PRODLIB"}}, {"Billing", {"BILLLIB", "BILLLIB2"}}, {"Stock", {"STOCKLIB"}}};
  c.People = {
      {"Joe Developer", {"DEVJOE", "QPGMR"}, {"joe@example.com"}, {"developer", "developer"}},
      {"Ann Approver", {"APPANN"}, {"ann@example.com"}, {"approver"}},
  };
  c.ServiceProfiles = {{"DEPLOY", "release tool"}};
  c.SourceMapping = {{R"(^src/([a-z0-9_]+)\.([a-z]+)$)"}};
  return c;
}

Extract CompleteExtract() {
  Extract x;
  Coverage& c = x.Coverage;
  c.Window = {Paris(2025, 3, 1, 0, 0, 0), Paris(2025, 3, 1, 12, 0, 0)};
  c.ObservedAt = c.Window.End;
  // Attached a day before the window opens; the zero detach time goes with the ATTACHED status.
  c.Receivers = {{"QSYS", "QAUDRCV0001", "ATTACHED", Paris(2025, 2, 28, 0, 0, 0), Instant()}};
  c.Sysvals = {{"QAUDCTL", "*AUDLVL *OBJAUD"}, {"QAUDLVL", "*CREATE *DELETE *OBJMGT *SAVRST"}};
  c.Inventory = {{"PRODLIB", 0}, {"BILLLIB", 0}, {"BILLLIB2", 0}, {"STOCKLIB", 0}};
  return x;
}

AuditEvent Change(const std::string& entryType, const Instant& at, const std::string& seq, const std::string& profile,
                  const std::string& library, const std::string& name, const std::string& type) {
  AuditEvent e;
  e.Type = entryType;
  e.Timestamp = at;
  e.Sequence = seq;
  e.Profile = profile;
  e.Job = {"QPADEV0001", profile, "123456"};
  e.Program = {"QSYS", "QCMD"};
  e.System = "PRODSYS";
  e.Object = {library, name, type};
  // Blank but for the type; Generate in invariants_test.cpp fills it in for OM events.
  e.PreviousObject = {"", "", type};
  e.ReceiverLibrary = "QSYS";
  e.ReceiverName = "QAUDRCV0001";
  return e;
}

Commit MakeCommit(const std::string& hash, const std::string& email, const Instant& at, std::vector<std::string> paths,
                  bool merge) {
  return Commit{hash, email, at, std::move(paths), merge};
}

std::vector<std::string> Kinds(const std::vector<Finding>& findings) {
  std::vector<std::string> kinds;
  for (const Finding& f : findings) kinds.emplace_back(f.Kind);
  return kinds;
}

Report Analyze(const Extract& extract, const std::vector<Commit>& commits, bool gitFlag, const Config& config) {
  Analysis analysis(extract, gitFlag, config);
  // The results' Commit pointers lead into `commits`, so the caller keeps that vector alive and
  // unresized while reading them.
  return analysis.Finish(commits);
}

std::string EventRefOf(const Finding& f) {
  std::string ref;
  appendFindingEventRef(ref, f);
  return ref;
}

}  // namespace tallowmere::audit::testing
