#include <fmt/format.h>

#include <algorithm>

#include "audit/analyze/coverage.h"

namespace tallowmere::audit {

namespace {

bool isReadable(const std::string& status) {
  return status == "ONLINE" || status == "SAVED" || status == "ATTACHED";
}

// Gap messages use whole seconds; the page carries the exact instants.
std::string gapText(const Instant& from, const Instant& to) {
  return fmt::format("No readable receiver from {} to {}", base::FormatRfc3339(from, false),
                     base::FormatRfc3339(to, false));
}

}  // namespace

void orderReceivers(std::vector<Receiver>& receivers) {
  // Stable, so receivers equal in attach time and name keep extract order and
  // the report is the same on every run.
  std::stable_sort(receivers.begin(), receivers.end(), [](const Receiver& a, const Receiver& b) {
    if (a.Attach != b.Attach) return a.Attach < b.Attach;
    return a.Name < b.Name;
  });
}

void checkObservationTime(const Coverage& coverage, CoverageRecorder& out) {
  if (coverage.ObservedAt.IsZero()) out.problem("Missing extraction observation timestamp");
}

void findReceiverGaps(Coverage& coverage, CoverageRecorder& out) {
  const Interval window = coverage.Window;
  const Instant observed = coverage.ObservedAt;
  std::vector<Interval> gaps;
  Instant cursor = window.Start;
  for (const Receiver& r : coverage.Receivers) {
    if (!isReadable(r.Status)) continue;
    Instant end = r.Detach;
    if (end.IsZero()) {
      // Only the attached receiver is still being written; a detached one
      // without its detach time proves nothing about where it ends.
      if (r.Status != "ATTACHED") continue;
      end = window.End;
    }
    if (end > window.End) end = window.End;
    // Nothing can vouch for time after the extraction was taken.
    if (observed.IsZero()) continue;
    if (end > observed) end = observed;
    Instant start = r.Attach;
    if (start < window.Start) start = window.Start;
    if (end <= start) continue;
    if (start > cursor) gaps.push_back({cursor, start});
    if (end > cursor) cursor = end;
  }
  if (cursor < window.End) gaps.push_back({cursor, window.End});

  for (const Interval& gap : gaps) {
    coverage.Gaps.push_back(gap);
    out.problem(gapText(gap.Start, gap.End));
  }
}

}  // namespace tallowmere::audit
