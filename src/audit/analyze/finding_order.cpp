#include "audit/analyze/finding_order.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "audit/analyze/nearly_sorted.h"
#include "audit/joined_text.h"

namespace tallowmere::audit {

namespace {

int severityRank(Severity severity) { return severity == Severity::High ? 0 : 1; }

// The pieces of the finding's event reference, none for the coverage's.
EventRefPieces refPieces(const Finding& f) {
  if (f.Change == nullptr) return {};
  const AuditEvent& e = *f.Change->Event;
  return eventRefPieces(e.ReceiverLibrary, e.ReceiverName, e.Sequence);
}

}  // namespace

bool findingBefore(const Finding& a, const Finding& b) {
  if (const int ra = severityRank(a.Severity), rb = severityRank(b.Severity); ra != rb) return ra < rb;
  if (const Instant ta = findingTime(a), tb = findingTime(b); ta != tb) {
    // Unset sorts first whatever year an event might carry.
    if (ta.IsZero()) return true;
    if (tb.IsZero()) return false;
    return ta < tb;
  }
  if (const int c = compareJoined(refPieces(a), refPieces(b)); c != 0) return c < 0;
  if (const int c = a.Kind.compare(b.Kind); c != 0) return c < 0;
  const Object& oa = findingObject(a);
  const Object& ob = findingObject(b);
  const std::string_view ja[3] = {findingDetail(a), oa.Library, oa.Name};
  const std::string_view jb[3] = {findingDetail(b), ob.Library, ob.Name};
  return compareJoined(ja, jb) < 0;
}

namespace {

// What the first two tests need, copied out of the findings and their
// scattered events; the rest is read only for findings at one instant.
struct Key {
  int rank;
  bool unset;
  std::int64_t seconds;
  std::int32_t nanos;
  std::uint32_t index;
};

}  // namespace

void orderFindings(std::vector<Finding>& findings) {
  std::vector<Key> keys;
  keys.reserve(findings.size());
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    const Instant t = findingTime(f);
    keys.push_back({severityRank(f.Severity), t.IsZero(), t.unixSeconds(), t.nanos(), static_cast<std::uint32_t>(i)});
  }
  // Event findings are raised in event order, so each severity on its own is
  // nearly sorted already.
  const auto mediums = std::stable_partition(keys.begin(), keys.end(), [](const Key& k) { return k.rank == 0; });
  // The position settles what the five tests leave equal, so the sort is
  // stable and the report the same on every run.
  const auto less = [&](const Key& a, const Key& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.unset != b.unset) return a.unset;
    if (!a.unset && (a.seconds != b.seconds || a.nanos != b.nanos)) {
      return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanos < b.nanos);
    }
    const Finding& fa = findings[a.index];
    const Finding& fb = findings[b.index];
    if (findingBefore(fa, fb)) return true;
    if (findingBefore(fb, fa)) return false;
    return a.index < b.index;
  };
  sortNearlySorted(keys.begin(), mediums, less);
  sortNearlySorted(mediums, keys.end(), less);
  // Apply the order in place, cycle by cycle: a second vector of findings
  // would double their memory at the peak.
  std::vector<bool> placed(findings.size(), false);
  for (std::size_t start = 0; start < keys.size(); ++start) {
    if (placed[start] || keys[start].index == start) continue;
    std::size_t at = start;
    Finding carried = std::move(findings[start]);
    for (;;) {
      placed[at] = true;
      const std::size_t from = keys[at].index;
      if (from == start) break;
      findings[at] = std::move(findings[from]);
      at = from;
    }
    findings[at] = std::move(carried);
  }
}

}  // namespace tallowmere::audit
