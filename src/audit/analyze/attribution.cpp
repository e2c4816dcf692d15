#include "audit/analyze/attribution.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audit/analyze/event_order.h"
#include "audit/analyze/finding_texts.h"
#include "base/compact_string_pool.h"

namespace tallowmere::audit {

namespace {

// One shared text per person, service or unresolved profile, however many
// changes name it: a million changes name a few thousand. `scratch` holds the
// text while it is looked up.
CompactString personText(const Person* person, bool service, const CompactString& profile,
                         base::CompactStringPool& pool, std::string& scratch) {
  if (person != nullptr) return pool.Get(person->Name);
  scratch.assign(service ? "Service: " : "Unresolved: ");
  scratch += profile.view();
  return pool.Get(scratch);
}

bool isDeveloper(const Person& person) {
  return std::find(person.Roles.begin(), person.Roles.end(), "developer") != person.Roles.end();
}

// Entry types are two letters; tested without a call per change.
bool isType(const AuditEvent& e, char first, char second) {
  const std::string_view type = e.Type;
  return type.size() == 2 && type[0] == first && type[1] == second;
}

// A move or rename keeps its source under the name it had before.
const Object& sourceObject(const AuditEvent& e) {
  if (isType(e, 'O', 'M') && !e.PreviousObject.Name.empty()) return e.PreviousObject;
  return e.Object;
}

std::ptrdiff_t applicationOf(const LookupTables& tables, const AuditEvent& e) {
  const std::ptrdiff_t app = tables.applicationOf(e.Object.Library);
  return app >= 0 ? app : tables.applicationOf(e.PreviousObject.Library);
}

constexpr std::uint32_t kOutside = EventAttribution::kOutside;

// What needs no history: the person or service the profile stands for, and
// the findings that follow from them alone.
void attributeProfile(const AuditEvent& e, const LookupTables& tables, EventAttribution::Change& c) {
  const LookupTables::ProfileInfo profile = tables.profileOf(e.Profile);
  c.person = profile.person;
  c.service = profile.service;
  if (c.person == nullptr && !c.service) c.raised |= kRaisedUnknown;
  if (c.person != nullptr && isDeveloper(*c.person)) c.raised |= kRaisedDeveloper;
  if (isType(e, 'O', 'R') && !c.service) c.raised |= kRaisedRestore;
}

// What the history adds: the last commit of the change's source object
// before it (null when there is none), and the findings about that commit.
// `source` is the commit list of the source object, `authors` the configured
// person of each commit's author, by position in the commit list.
const Commit* attributeCommit(const AuditEvent& e, std::span<const CommitIndex::Entry> source,
                              const std::vector<const Person*>& authors, const Commit* firstCommit,
                              EventAttribution::Change& c) {
  const CommitIndex::Entry* last = lastEntryBefore(source, e.Timestamp);
  if (last == nullptr) {
    c.raised |= kRaisedNoCommit;
    return nullptr;
  }
  if (last->ambiguous) c.raised |= kRaisedMerge;
  // A merge names no single author, and older commits are not consulted.
  if (!last->ambiguous && c.person != nullptr &&
      authors[static_cast<std::size_t>(last->commit - firstCommit)] == c.person) {
    c.raised |= kRaisedAuthor;
  }
  return last->commit;
}

constexpr std::uint8_t kHighMask = texts::changeFindingBits(Severity::High);
constexpr std::uint8_t kMediumMask = texts::changeFindingBits(Severity::Medium);

// Where the next high and the next medium finding go. The findings are laid
// out high before medium, each severity in the order raised, which is close
// to their final order: the sort that follows then moves few of them, where
// moving each finding across the whole list would miss the cache every
// time. The final order does not depend on this layout.
struct FindingCursor {
  std::vector<Finding>& out;
  std::size_t high;
  std::size_t medium;

  Finding& next(Severity severity) { return out[severity == Severity::High ? high++ : medium++]; }
};

// `result` is the change's own, with its person and last prior commit.
void raiseAll(std::uint8_t r, const EventResult& result, FindingCursor& to) {
  for (const texts::ChangeFinding& k : texts::kChangeFindings) {
    if (r & k.Bit) to.next(k.Severity) = Finding{k.Kind, k.Severity, k.Bit, &result};
  }
}

}  // namespace

EventAttribution::EventAttribution(const std::vector<AuditEvent>& events, const LookupTables& tables, Report& report)
    : tables_(tables), report_(report), order_(eventOrder(events)) {
  // Every change is placed first, so that every section is sized once and
  // its results stay where they are: the findings point at them.
  changes_.resize(order_.size());
  std::vector<std::uint32_t> perSection(report.Sections.size(), 0);
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const AuditEvent& e = *order_[i];
    const std::ptrdiff_t app = applicationOf(tables, e);
    if (app < 0) continue;  // outside production: not part of the report at all
    Change& c = changes_[i];
    c.app = static_cast<std::uint32_t>(app);
    c.index = perSection[c.app]++;
    attributeProfile(e, tables, c);
  }
  for (std::size_t s = 0; s < report.Sections.size(); ++s) report.Sections[s].Events.reserve(perSection[s]);
  base::CompactStringPool persons;
  std::string scratch;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const Change& c = changes_[i];
    if (c.app == kOutside) continue;
    const AuditEvent& e = *order_[i];
    ++report.EventCount;
    // Braces, because clang (which builds the fuzz targets) does not yet
    // construct aggregates from parentheses.
    report.Sections[c.app].Events.emplace_back(
        EventResult{&e, personText(c.person, c.service, e.Profile, persons, scratch), nullptr, 0});
  }
}

void EventAttribution::Finish(const CommitIndex* commits) {
  if (commits != nullptr) {
    // Each author e-mail is looked up once per commit, not once per change.
    std::vector<const Person*> authors;
    const Commit* firstCommit = commits->commits().data();
    authors.reserve(commits->commits().size());
    for (const Commit& c : commits->commits()) authors.push_back(tables_.personOfEmail(c.AuthorEmail));

    // Changes name their objects in no useful order, so each lookup misses
    // the cache; the lookups are started a few changes ahead (the change
    // itself further ahead still) so that the misses overlap.
    constexpr std::size_t kAhead = 8;
    std::span<const CommitIndex::Entry> ahead[kAhead];
    const auto lookAhead = [&](std::size_t j) -> std::span<const CommitIndex::Entry> {
      if (j >= order_.size() || changes_[j].app == kOutside) return {};
      if (j + kAhead < order_.size()) {
        const AuditEvent& later = *order_[j + kAhead];
        __builtin_prefetch(&later.Type);
        __builtin_prefetch(&later.Object);
        __builtin_prefetch(&later.PreviousObject);
      }
      const Object& source = sourceObject(*order_[j]);
      const std::span<const CommitIndex::Entry> list = commits->commitsOf(source.Name, source.Type);
      if (!list.empty()) __builtin_prefetch(&list.back());
      return list;
    };
    for (std::size_t j = 0; j < kAhead; ++j) ahead[j] = lookAhead(j);
    for (std::size_t i = 0; i < order_.size(); ++i) {
      const std::span<const CommitIndex::Entry> source = ahead[i % kAhead];
      ahead[i % kAhead] = lookAhead(i + kAhead);
      Change& c = changes_[i];
      if (c.app == kOutside) continue;
      report_.Sections[c.app].Events[c.index].Commit = attributeCommit(*order_[i], source, authors, firstCommit, c);
    }
  }

  // The findings already raised, about the coverage, are all high and keep
  // their order; the change findings of each severity follow them, and
  // their list is allocated once.
  std::size_t highs = 0, mediums = 0;
  for (const Change& c : changes_) {
    highs += static_cast<std::size_t>(std::popcount(static_cast<std::uint8_t>(c.raised & kHighMask)));
    mediums += static_cast<std::size_t>(std::popcount(static_cast<std::uint8_t>(c.raised & kMediumMask)));
  }
  std::vector<Finding>& findings = report_.Findings;
  const std::size_t coverage = findings.size();
  findings.resize(coverage + highs + mediums);
  FindingCursor cursor{findings, coverage, coverage + highs};

  for (std::size_t i = 0; i < order_.size(); ++i) {
    const Change& c = changes_[i];
    if (c.app == kOutside) continue;
    EventResult& result = report_.Sections[c.app].Events[c.index];
    result.Raised = c.raised;
    raiseAll(c.raised, result, cursor);
  }
}

}  // namespace tallowmere::audit
