#include "audit/analyze/attribution.h"

#include <algorithm>
#include <cstddef>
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

class EventFindings {
 public:
  EventFindings(std::vector<Finding>& out, const AuditEvent& e, std::string_view ref, const std::string& person)
      : out_(out), event_(e), ref_(ref), person_(person) {}

  void raise(const char* kind, const char* severity, const char* detail, const Commit* commit) {
    Finding& f = out_.emplace_back();
    f.Kind = kind;
    f.Severity = severity;
    f.EventRef = ref_;
    f.Person = person_;
    if (commit != nullptr) f.CommitRef = commit->Hash;
    f.Detail = detail;
    f.Object = event_.Object;
    f.Profile = event_.Profile;
    f.Timestamp = event_.Timestamp;
  }

 private:
  std::vector<Finding>& out_;
  const AuditEvent& event_;
  std::string_view ref_;
  const std::string& person_;
};

void attributeEvent(const AuditEvent& e, std::string_view ref, const LookupTables& tables, const CommitIndex* index,
                    EventResult& result, std::vector<Finding>& findings) {
  const Person* person = tables.personOfProfile(e.Profile);
  result.Person = personText(tables, person, e.Profile);
  EventFindings raised(findings, e, ref, result.Person);
  const bool service = tables.isService(e.Profile);

  const Commit* last = nullptr;
  if (index != nullptr) {
    const Object& source = sourceObject(e);
    last = lastCommitBefore(index->commitsOf(source.Name, source.Type), e.Timestamp);
    result.Commit = last;
    if (last == nullptr) {
      raised.raise(texts::kNoSourceCommit, texts::kMedium, texts::kNoPriorCommitDetail, nullptr);
    } else if (last->AuthorAmbiguous) {
      raised.raise(texts::kNoSourceCommit, texts::kMedium, texts::kMergeDetail, last);
    }
  }
  if (person == nullptr && !service) {
    raised.raise(texts::kUnknownProfile, texts::kMedium, texts::kUnknownProfileDetail, last);
  }
  if (person != nullptr && isDeveloper(*person)) {
    raised.raise(texts::kDeveloperChanged, texts::kHigh, texts::kDeveloperDetail, last);
  }
  // A merge names no single author, and older commits are not consulted.
  if (last != nullptr && !last->AuthorAmbiguous && person != nullptr &&
      tables.personOfEmail(last->AuthorEmail) == person) {
    raised.raise(texts::kAuthorChanged, texts::kHigh, texts::kAuthorDetail, last);
  }
  if (e.Type == "OR" && !service) {
    raised.raise(texts::kOutOfBandRestore, texts::kHigh, texts::kRestoreDetail, last);
  }
}

}  // namespace

void attributeEvents(const std::vector<AuditEvent>& events, const LookupTables& tables, const CommitIndex* commits,
                     Report& report) {
  const EventOrder order(events);
  const auto& entries = order.entries();

  // Resolve applications first so every section is sized once.
  std::vector<std::ptrdiff_t> apps(entries.size());
  std::vector<std::size_t> perSection(report.Sections.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    apps[i] = applicationOf(tables, *entries[i].event);
    if (apps[i] >= 0) ++perSection[static_cast<std::size_t>(apps[i])];
  }
  for (std::size_t s = 0; s < report.Sections.size(); ++s) report.Sections[s].Events.reserve(perSection[s]);

  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (apps[i] < 0) continue;  // outside production: not part of the report at all
    const AuditEvent& e = *entries[i].event;
    ++report.EventCount;
    EventResult& result = report.Sections[static_cast<std::size_t>(apps[i])].Events.emplace_back();
    result.Event = e;
    attributeEvent(e, entries[i].ref, tables, commits, result, report.Findings);
  }
}

}  // namespace tallowmere::audit
