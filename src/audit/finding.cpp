#include "audit/analyze/finding_texts.h"
#include "audit/records.h"

namespace tallowmere::audit {

std::string_view severityText(Severity severity) {
  return severity == Severity::High ? texts::kHigh : texts::kMedium;
}

void appendFindingEventRef(std::string& out, const Finding& f) {
  if (f.Change) appendEventRef(out, *f.Change->Event);
}

std::string_view findingPerson(const Finding& f) { return f.Change ? std::string_view(f.Change->Person) : ""; }

// The finding of a change without a prior commit names none; the others
// name the change's last prior commit, if it has one.
std::string_view findingCommitRef(const Finding& f) {
  if (f.Change == nullptr || f.Raised == kRaisedNoCommit || f.Change->Commit == nullptr) return {};
  return f.Change->Commit->Hash;
}

std::string_view findingDetail(const Finding& f) {
  return f.Change ? texts::changeFinding(f.Raised).Detail : f.Coverage->Detail;
}

const Object& findingObject(const Finding& f) { return f.Change ? f.Change->Event->Object : f.Coverage->Object; }

std::string_view findingProfile(const Finding& f) {
  return f.Change ? std::string_view(f.Change->Event->Profile) : std::string_view();
}

Instant findingTime(const Finding& f) { return f.Change ? f.Change->Event->Timestamp : Instant(); }

}  // namespace tallowmere::audit
