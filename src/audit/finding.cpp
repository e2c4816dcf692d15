#include "audit/analyze/finding_texts.h"
#include "audit/records.h"

namespace tallowmere::audit {

namespace {

// The detail of each finding a change raises, by its RaisedFinding bit.
std::string_view changeDetail(std::uint8_t raised) {
  switch (raised) {
    case kRaisedNoCommit: return texts::kNoPriorCommitDetail;
    case kRaisedMerge: return texts::kMergeDetail;
    case kRaisedUnknown: return texts::kUnknownProfileDetail;
    case kRaisedDeveloper: return texts::kDeveloperDetail;
    case kRaisedAuthor: return texts::kAuthorDetail;
    default: return texts::kRestoreDetail;
  }
}

}  // namespace

std::string_view severityText(Severity severity) {
  return severity == Severity::High ? texts::kHigh : texts::kMedium;
}

std::string findingEventRef(const Finding& f) { return f.Change ? eventRef(*f.Change->Event) : std::string(); }

std::string_view findingPerson(const Finding& f) { return f.Change ? std::string_view(f.Change->Person) : ""; }

// The finding of a change without a prior commit names none; the others
// name the change's last prior commit, if it has one.
std::string_view findingCommitRef(const Finding& f) {
  if (f.Change == nullptr || f.Raised == kRaisedNoCommit || f.Change->Commit == nullptr) return {};
  return f.Change->Commit->Hash;
}

std::string_view findingDetail(const Finding& f) { return f.Change ? changeDetail(f.Raised) : f.Detail; }

const Object& findingObject(const Finding& f) { return f.Change ? f.Change->Event->Object : f.Object; }

std::string_view findingProfile(const Finding& f) {
  return f.Change ? std::string_view(f.Change->Event->Profile) : std::string_view();
}

Instant findingTime(const Finding& f) { return f.Change ? f.Change->Event->Timestamp : Instant(); }

}  // namespace tallowmere::audit
