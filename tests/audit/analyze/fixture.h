#pragma once

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <string>
#include <vector>

#include "audit/analyze/analyze.h"
#include "audit/records.h"

namespace tallowmere::audit::testing {

// A wall-clock time in Europe/Paris, the system zone of the fixtures
// (tallowmere::testing::ParisZone).
Instant Paris(int y, int mo, int d, int h, int mi, int s, int nanos = 0);

// A commit time as Git prints it, with a fixed offset in hours.
Instant WithOffset(const Instant& t, int hours);

// A configuration with three applications (Orders on PRODLIB, Billing on
// BILLLIB and BILLLIB2, Stock on STOCKLIB), developer Joe (DEVJOE, QPGMR),
// approver Ann (APPANN), service DEPLOY and one source pattern mapping
// src/<name>.<type>.
Config ThreeApps();

// An extract whose coverage evidence is complete for ThreeApps: the window is
// 1 March 2025 00:00 to 12:00 Paris, observed at its end, one attached
// receiver, the audit values set, no object rows and zero inventories.
Extract CompleteExtract();

// A change by `profile` at `at` to `library`/`name` `type` (object type), in
// receiver QSYS/QAUDRCV0001 with sequence `seq`.
AuditEvent Change(const std::string& entryType, const Instant& at, const std::string& seq, const std::string& profile,
                  const std::string& library, const std::string& name, const std::string& type = "*PGM");

Commit MakeCommit(const std::string& hash, const std::string& email, const Instant& at,
                  std::vector<std::string> paths, bool merge = false);

std::vector<std::string> Kinds(const std::vector<Finding>& findings);

// Both steps of the analysis at once.
Report Analyze(const Extract& extract, const std::vector<Commit>& commits, bool gitFlag, const Config& config);

// The finding's event reference as the findings file shows it: "" for a
// finding about the coverage.
std::string EventRefOf(const Finding& f);

}  // namespace tallowmere::audit::testing
