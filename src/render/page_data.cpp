#include "render/page_data.h"

#include <algorithm>

#include "base/text.h"

namespace tallowmere::render {

namespace {

constexpr std::string_view kRequiredLevels[] = {"*CREATE", "*DELETE", "*OBJMGT", "*SAVRST"};

std::string lookup(const std::map<std::string, std::string>& m, const std::string& key) {
  const auto it = m.find(key);
  return it == m.end() ? std::string() : it->second;
}

bool hasWord(std::string_view text, std::string_view word) {
  const auto words = base::SplitFields(text);
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

std::string PageStatus(const audit::Report& report) {
  if (!report.Coverage.Complete) return "bad";
  if (!report.Findings.empty()) return "warn";
  return "ok";
}

std::vector<Segment> TimelineSegments(const audit::Coverage& coverage, double windowSeconds) {
  const base::Instant& start = coverage.Window.Start;
  const auto percent = [&](const base::Instant& t) { return (t - start).Seconds() * 100 / windowSeconds; };

  std::vector<Segment> out;
  base::Instant cursor = start;
  for (const audit::Interval& gap : coverage.Gaps) {
    if (gap.Start > cursor) out.push_back({percent(cursor), percent(gap.Start) - percent(cursor), "covered"});
    out.push_back({percent(gap.Start), percent(gap.End) - percent(gap.Start), "gap"});
    cursor = gap.End;
  }
  if (cursor < coverage.Window.End) out.push_back({percent(cursor), 100 - percent(cursor), "covered"});
  return out;
}

std::vector<Flag> AuditLevelFlags(const std::map<std::string, std::string>& sysvals) {
  std::string levels = lookup(sysvals, "QAUDLVL");
  if (hasWord(levels, "*AUDLVL2")) levels += " " + lookup(sysvals, "QAUDLVL2");
  std::vector<Flag> out;
  for (const std::string_view level : kRequiredLevels) out.push_back({std::string(level), hasWord(levels, level)});
  return out;
}

PageData BuildPageData(const audit::Report& report, double windowSeconds) {
  PageData data;
  data.Status = PageStatus(report);
  for (const audit::Finding& f : report.Findings) {
    if (f.Severity == audit::Severity::High) {
      ++data.High;
    } else {
      ++data.Medium;
    }
  }
  data.Segments = TimelineSegments(report.Coverage, windowSeconds);
  data.Flags = AuditLevelFlags(report.Coverage.Sysvals);
  return data;
}

}  // namespace tallowmere::render
