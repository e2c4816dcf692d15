#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/compact_string.h"
#include "base/instant.h"

// The plain records that pass between the stages of a run. They carry data
// only; the stages that fill and read them hold the rules.
namespace tallowmere::audit {

using base::CompactString;
using base::Instant;

// ---- Configuration ----

struct Application {
  std::string Name;
  std::vector<std::string> Libraries;
};

struct Person {
  std::string Name;
  std::vector<std::string> Profiles;
  std::vector<std::string> Emails;
  std::vector<std::string> Roles;
};

struct ServiceProfile {
  std::string Profile;
  std::string Purpose;
};

struct SourceMapping {
  std::string Pattern;
};

struct Config {
  std::string SystemTimezone;
  std::vector<std::string> ProductionLibraries;
  std::vector<Application> Applications;
  std::vector<Person> People;
  std::vector<ServiceProfile> ServiceProfiles;
  std::vector<audit::SourceMapping> SourceMapping;
};

// ---- Extract ----

// The texts of events and objects are CompactStrings: an extract holds a
// million events of seventeen short texts each.

struct Job {
  CompactString Name;
  CompactString User;
  CompactString Number;
};

struct Program {
  CompactString Library;
  CompactString Name;
};

struct Object {
  CompactString Library;
  CompactString Name;
  CompactString Type;

  friend bool operator==(const Object&, const Object&) = default;
};

struct AuditEvent {
  CompactString Type;
  Instant Timestamp;
  CompactString Sequence;
  CompactString Profile;
  audit::Job Job;
  audit::Program Program;
  CompactString RemoteAddress;
  CompactString System;
  audit::Object Object;
  audit::Object PreviousObject;
  CompactString ReceiverLibrary;
  CompactString ReceiverName;
};

// Appends ReceiverLibrary "/" ReceiverName "/" Sequence, exactly as exported.
inline void appendEventRef(std::string& out, const AuditEvent& e) {
  out += e.ReceiverLibrary;
  out += '/';
  out += e.ReceiverName;
  out += '/';
  out += e.Sequence;
}
// The same text as its pieces, for the comparisons that do not build it.
using EventRefPieces = std::array<std::string_view, 5>;
inline EventRefPieces eventRefPieces(std::string_view library, std::string_view name, std::string_view sequence) {
  return {library, "/", name, "/", sequence};
}

struct ObjectAudit {
  audit::Object Object;
  std::string Value;
};

struct Receiver {
  std::string Library;
  std::string Name;
  std::string Status;
  Instant Attach;
  Instant Detach;  // zero while still attached
};

// Includes Start, excludes End.
struct Interval {
  Instant Start;
  Instant End;
};

// An audit level a complete record needs, and whether the system values set
// it.
struct AuditLevel {
  std::string_view Name;  // a static text
  bool Set = false;
};

struct Coverage {
  Instant ObservedAt;
  Interval Window;
  std::vector<Receiver> Receivers;
  std::map<std::string, std::string> Sysvals;
  std::vector<ObjectAudit> Objects;
  std::map<std::string, std::int64_t> Inventory;
  // Filled by the analysis.
  std::vector<Interval> Gaps;
  std::vector<audit::Object> UnauditedObjects;
  std::vector<AuditLevel> Levels;  // every required level, in the order checked
  std::vector<std::string> Missing;
  bool Complete = false;
};

struct Extract {
  std::vector<AuditEvent> Events;
  audit::Coverage Coverage;
  std::map<std::string, std::string> Metadata;
};

// ---- Source history ----

struct Commit {
  std::string Hash;
  std::string AuthorEmail;
  Instant Timestamp;  // committer date, in the offset Git printed
  std::vector<std::string> Paths;
  bool AuthorAmbiguous = false;
};

// ---- Analysis ----

enum class Severity : std::uint8_t { High, Medium };

// The findings one change can raise, one bit each, in the order the
// analysis raises them (a change raises at most one of the first two, both
// of kind no_source_commit). texts::kChangeFindings (audit/analyze/finding_texts.h) gives
// each its kind, severity and detail.
enum RaisedFinding : std::uint8_t {
  kRaisedNoCommit = 1,
  kRaisedMerge = 2,
  kRaisedUnknown = 4,
  kRaisedDeveloper = 8,
  kRaisedAuthor = 16,
  kRaisedRestore = 32,
};

// One attributed change. The event is the extract's own, which must outlive
// the report: a report holds a million of these. The person text is shared
// by every change that names the same person, service or profile.
struct EventResult {
  const AuditEvent* Event = nullptr;
  CompactString Person;
  const audit::Commit* Commit = nullptr;  // into the caller's commit list
  std::uint8_t Raised = 0;                // RaisedFinding bits of the findings it raised
};

// What a finding about the coverage says beyond its kind: the report keeps
// these beside its coverage, for they are few.
struct CoverageDetail {
  std::string Detail;
  audit::Object Object;  // the unaudited object; empty for a gap in the evidence
};

// One finding, small fixed data: a report may hold hundreds of thousands.
// Exactly one of Change and Coverage is set; what it points at must outlive
// the finding (the analysis points into the report that holds the finding:
// its sections and its CoverageDetails). A finding about a change
// stands for one RaisedFinding bit of it: its reference, person, commit,
// object, profile and time are the change's, its detail the bit's. A finding
// about the coverage takes its detail and object from its CoverageDetail and
// has no reference, person, commit, profile or time. Read them through the
// finding* functions below.
struct Finding {
  std::string_view Kind;  // a fixed text, or one that outlives the report
  audit::Severity Severity = audit::Severity::High;
  std::uint8_t Raised = 0;                   // the change's finding; 0 for the coverage
  const EventResult* Change = nullptr;       // a finding about a change
  const CoverageDetail* Coverage = nullptr;  // a finding about the coverage
};

std::string_view severityText(Severity severity);
// Appends the change's event reference; nothing for a finding about the
// coverage.
void appendFindingEventRef(std::string& out, const Finding& f);
std::string_view findingPerson(const Finding& f);
std::string_view findingCommitRef(const Finding& f);
std::string_view findingDetail(const Finding& f);
const Object& findingObject(const Finding& f);
std::string_view findingProfile(const Finding& f);
// Zero for a finding about the coverage.
Instant findingTime(const Finding& f);

struct Section {
  std::string Name;
  std::vector<EventResult> Events;
};

// Its findings point at its own changes and coverage details: a copy's
// findings still point into the report it was copied from.
struct Report {
  audit::Coverage Coverage;
  std::deque<CoverageDetail> CoverageDetails;  // a deque, so that adding one moves none
  std::vector<Finding> Findings;
  std::vector<Section> Sections;
  std::string Verdict;
  std::int64_t EventCount = 0;
  bool GitEnabled = false;
};

}  // namespace tallowmere::audit
