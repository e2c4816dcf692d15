#include "audit/analyze/finding_order.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "audit/analyze/finding_texts.h"
#include "audit/analyze/nearly_sorted.h"

namespace tallowmere::audit {

namespace {

// Byte-wise comparison of the concatenations a0 a1 a2 and b0 b1 b2, without
// building either.
int compareJoined(const std::string_view (&a)[3], const std::string_view (&b)[3]) {
  std::size_t ai = 0, bi = 0, ao = 0, bo = 0;
  for (;;) {
    while (ai < 3 && ao == a[ai].size()) ++ai, ao = 0;
    while (bi < 3 && bo == b[bi].size()) ++bi, bo = 0;
    if (ai == 3 || bi == 3) return ai == 3 ? (bi == 3 ? 0 : -1) : 1;
    const std::size_t n = std::min(a[ai].size() - ao, b[bi].size() - bo);
    if (const int c = a[ai].substr(ao, n).compare(b[bi].substr(bo, n)); c != 0) return c;
    ao += n;
    bo += n;
  }
}

int severityRank(const std::string& severity) { return severity == texts::kHigh ? 0 : 1; }

}  // namespace

bool findingBefore(const Finding& a, const Finding& b) {
  if (const int ra = severityRank(a.Severity), rb = severityRank(b.Severity); ra != rb) return ra < rb;
  if (a.Timestamp != b.Timestamp) {
    // Unset sorts first whatever year an event might carry.
    if (a.Timestamp.IsZero()) return true;
    if (b.Timestamp.IsZero()) return false;
    return a.Timestamp < b.Timestamp;
  }
  if (const int c = a.EventRef.compare(b.EventRef); c != 0) return c < 0;
  if (const int c = a.Kind.compare(b.Kind); c != 0) return c < 0;
  const std::string_view ja[3] = {a.Detail, a.Object.Library, a.Object.Name};
  const std::string_view jb[3] = {b.Detail, b.Object.Library, b.Object.Name};
  return compareJoined(ja, jb) < 0;
}

namespace {

// What the first two tests need, copied out of the (large, scattered)
// findings; the rest is read only for findings at one instant.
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
    keys.push_back({severityRank(f.Severity), f.Timestamp.IsZero(), f.Timestamp.unixSeconds(), f.Timestamp.nanos(),
                    static_cast<std::uint32_t>(i)});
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
  // Apply the order in place, cycle by cycle: findings are large, and a second
  // vector of them would double the memory at the peak.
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
