#include "audit/analyze/finding_order.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>

#include "audit/analyze/finding_texts.h"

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

void orderFindings(std::vector<Finding>& findings) {
  // Sort positions, then move each finding once: findings are large.
  std::vector<std::uint32_t> order(findings.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return findingBefore(findings[a], findings[b]); });
  std::vector<Finding> sorted;
  sorted.reserve(findings.size());
  for (const std::uint32_t i : order) sorted.push_back(std::move(findings[i]));
  findings = std::move(sorted);
}

}  // namespace tallowmere::audit
