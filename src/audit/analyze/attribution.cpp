#include "audit/analyze/attribution.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "audit/analyze/event_order.h"
#include "audit/analyze/finding_texts.h"

namespace tallowmere::audit {

namespace {

std::string personText(const LookupTables& tables, const Person* person, const std::string& profile) {
  if (person != nullptr) return person->Name;
  if (tables.isService(profile)) return "Service: " + profile;
  return "Unresolved: " + profile;
}

bool isDeveloper(const Person& person) {
  return std::find(person.Roles.begin(), person.Roles.end(), "developer") != person.Roles.end();
}

// A move or rename keeps its source under the name it had before.
const Object& sourceObject(const AuditEvent& e) {
  if (e.Type == "OM" && !e.PreviousObject.Name.empty()) return e.PreviousObject;
  return e.Object;
}

std::ptrdiff_t applicationOf(const LookupTables& tables, const AuditEvent& e) {
  const std::ptrdiff_t app = tables.applicationOf(e.Object.Library);
  return app >= 0 ? app : tables.applicationOf(e.PreviousObject.Library);
}

// What one change was attributed to, worked out before anything is copied so
// that the findings can be counted and their list allocated once.
struct Attribution {
  const Person* person = nullptr;
  const Commit* last = nullptr;
  std::uint8_t raised = 0;  // bit per finding, in the order raised
};

enum : std::uint8_t {
  kRaiseNoCommit = 1,
  kRaiseMerge = 2,
  kRaiseUnknown = 4,
  kRaiseDeveloper = 8,
  kRaiseAuthor = 16,
  kRaiseRestore = 32,
};

Attribution attribute(const AuditEvent& e, const LookupTables& tables, const CommitIndex* index) {
  Attribution a;
  a.person = tables.personOfProfile(e.Profile);
  const bool service = tables.isService(e.Profile);
  if (index != nullptr) {
    const Object& source = sourceObject(e);
    a.last = lastCommitBefore(index->commitsOf(source.Name, source.Type), e.Timestamp);
    if (a.last == nullptr) {
      a.raised |= kRaiseNoCommit;
    } else if (a.last->AuthorAmbiguous) {
      a.raised |= kRaiseMerge;
    }
  }
  if (a.person == nullptr && !service) a.raised |= kRaiseUnknown;
  if (a.person != nullptr && isDeveloper(*a.person)) a.raised |= kRaiseDeveloper;
  // A merge names no single author, and older commits are not consulted.
  if (a.last != nullptr && !a.last->AuthorAmbiguous && a.person != nullptr &&
      tables.personOfEmail(a.last->AuthorEmail) == a.person) {
    a.raised |= kRaiseAuthor;
  }
  if (e.Type == "OR" && !service) a.raised |= kRaiseRestore;
  return a;
}

int findingCount(std::uint8_t raised) { return std::popcount(raised); }

void raise(std::vector<Finding>& out, const AuditEvent& e, std::string_view ref, const std::string& person,
           std::string_view kind, std::string_view severity, std::string_view detail, const Commit* commit) {
  Finding& f = out.emplace_back();
  f.Kind = kind;
  f.Severity = severity;
  f.EventRef = ref;
  f.Person = person;
  if (commit != nullptr) f.CommitRef = commit->Hash;
  f.Detail = detail;
  f.Object = e.Object;
  f.Profile = e.Profile;
  f.Timestamp = e.Timestamp;
}

void raiseAll(const Attribution& a, const AuditEvent& e, std::string_view ref, const std::string& person,
              std::vector<Finding>& out) {
  const std::uint8_t r = a.raised;
  if (r & kRaiseNoCommit) raise(out, e, ref, person, texts::kNoSourceCommit, texts::kMedium, texts::kNoPriorCommitDetail, nullptr);
  if (r & kRaiseMerge) raise(out, e, ref, person, texts::kNoSourceCommit, texts::kMedium, texts::kMergeDetail, a.last);
  if (r & kRaiseUnknown) raise(out, e, ref, person, texts::kUnknownProfile, texts::kMedium, texts::kUnknownProfileDetail, a.last);
  if (r & kRaiseDeveloper) raise(out, e, ref, person, texts::kDeveloperChanged, texts::kHigh, texts::kDeveloperDetail, a.last);
  if (r & kRaiseAuthor) raise(out, e, ref, person, texts::kAuthorChanged, texts::kHigh, texts::kAuthorDetail, a.last);
  if (r & kRaiseRestore) raise(out, e, ref, person, texts::kOutOfBandRestore, texts::kHigh, texts::kRestoreDetail, a.last);
}

}  // namespace

void attributeEvents(const std::vector<AuditEvent>& events, const LookupTables& tables, const CommitIndex* commits,
                     Report& report) {
  const EventOrder order(events);
  const auto& entries = order.entries();

  // Attribute every change first, so that every section and the findings are
  // sized once: lists of large records grown by doubling would copy them and
  // hold two copies at the peak.
  constexpr std::uint32_t kOutside = static_cast<std::uint32_t>(-1);
  std::vector<std::uint32_t> apps(entries.size(), kOutside);
  std::vector<Attribution> attributions(entries.size());
  std::vector<std::size_t> perSection(report.Sections.size(), 0);
  std::size_t findings = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AuditEvent& e = *entries[i].event;
    const std::ptrdiff_t app = applicationOf(tables, e);
    if (app < 0) continue;  // outside production: not part of the report at all
    apps[i] = static_cast<std::uint32_t>(app);
    ++perSection[static_cast<std::size_t>(app)];
    attributions[i] = attribute(e, tables, commits);
    findings += static_cast<std::size_t>(findingCount(attributions[i].raised));
  }
  for (std::size_t s = 0; s < report.Sections.size(); ++s) report.Sections[s].Events.reserve(perSection[s]);
  report.Findings.reserve(report.Findings.size() + findings);

  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (apps[i] == kOutside) continue;
    const AuditEvent& e = *entries[i].event;
    const Attribution& a = attributions[i];
    ++report.EventCount;
    EventResult& result = report.Sections[apps[i]].Events.emplace_back();
    result.Event = e;
    result.Person = personText(tables, a.person, e.Profile);
    result.Commit = a.last;
    raiseAll(a, e, entries[i].ref, result.Person, report.Findings);
  }
}

}  // namespace tallowmere::audit
