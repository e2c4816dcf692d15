/*
 * Turns a report into the figures its page shows: an overall status, findings by severity and the
 * bars of the coverage timeline, for which BuildPageData calls TimelineSegments.
 */
#include "render/page_data.h"

namespace tallowmere::render {

std::vector<Segment> TimelineSegments(const audit::Coverage& coverage, double windowSeconds) {
  const base::Instant& start = coverage.Window.Start;
  const auto percent = [&](const base::Instant& t) { return (t - start).Seconds() * 100 / windowSeconds; };

  std::vector<Segment> out;
  base::Instant cursor = start;
  for (const audit::Interval& gap : coverage.Gaps) {
    // Strictly later, so a gap at the window's start or right after another gap adds no bar of
    // zero width. In a 200 s window, a gap from 50 s to 100 s gives bars 0+25, 25+25 and 50+50.
    if (gap.Start > cursor) out.push_back({percent(cursor), percent(gap.Start) - percent(cursor), "covered"});
    out.push_back({percent(gap.Start), percent(gap.End) - percent(gap.Start), "gap"});
    cursor = gap.End;
  }
  if (cursor < coverage.Window.End) out.push_back({percent(cursor), 100 - percent(cursor), "covered"});
  return out;
}

PageData BuildPageData(const audit::Report& report, double windowSeconds) {
  PageData data;
  data.Status = !report.Coverage.Complete ? "bad" : !report.Findings.empty() ? "warn" : "ok";
  for (const audit::Finding& f : report.Findings) {
    if (f.Severity == audit::Severity::High) {
      ++data.High;
    } else {
      ++data.Medium;
    }
  }
  data.Segments = TimelineSegments(report.Coverage, windowSeconds);
  return data;
}

}  // namespace tallowmere::render
