/*
 * Checks the two calculations behind the report page: how coverage gaps split the observed window
 * into timeline bars measured in percent, and how findings and coverage decide the status word and
 * the counts. The bar cases pass second offsets through helpers that build a coverage record and
 * flatten each resulting segment into one string. The status cases change a single report step by
 * step, so their order matters.
 */
#include "render/page_data.h"

#include <gtest/gtest.h>

#include "render/shortest_double.h"

// Records are built with designated initializers that name only the fields a
// case is about; the rest stay empty on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallowmere::render {
namespace {

using audit::Coverage;
using audit::Interval;
using base::Instant;

constexpr std::int64_t kStart = 1740787200;  // 2025-03-01T00:00:00Z

// Splits the offset into whole seconds and nanoseconds: at(2.5) is kStart + 2 with 500000000 ns.
// The cast truncates toward zero, so offsets are expected to be zero or above.
Instant at(double seconds) {
  const auto whole = static_cast<std::int64_t>(seconds);
  return Instant(kStart + whole, static_cast<std::int32_t>((seconds - static_cast<double>(whole)) * 1e9),
                 cctz::utc_time_zone());
}

// "class x width" per bar, with the numbers as the page prints them.
std::vector<std::string> bars(double windowSeconds, std::vector<std::pair<double, double>> gaps) {
  Coverage c;
  c.Window = {at(0), at(windowSeconds)};
  for (const auto& [from, to] : gaps) c.Gaps.push_back({at(from), at(to)});
  std::vector<std::string> out;
  for (const Segment& s : TimelineSegments(c, windowSeconds)) {
    out.push_back(s.Class + " " + FormatShortest(s.X) + " " + FormatShortest(s.Width));
  }
  return out;
}

TEST(TimelineSegments, BarsAroundTheGaps) {
  using V = std::vector<std::string>;
  EXPECT_EQ(bars(36000, {}), V{"covered 0 100"});
  // Offsets become percentages of the window: 7200 of 36000 seconds is 20, and the 3600-second gap
  // is 10 wide.
  EXPECT_EQ(bars(36000, {{7200, 10800}}), (V{"covered 0 20", "gap 20 10", "covered 30 70"}));
  // Unrounded: multiplication before division, no clipping.
  EXPECT_EQ(bars(3, {{1, 2}}),
            (V{"covered 0 33.333333333333336", "gap 33.333333333333336 33.333333333333336",
               "covered 66.66666666666667 33.33333333333333"}));
  EXPECT_EQ(bars(36000, {{0, 3600}}), (V{"gap 0 10", "covered 10 90"}));
  EXPECT_EQ(bars(36000, {{32400, 36000}}), (V{"covered 0 90", "gap 90 10"}));
  EXPECT_EQ(bars(36000, {{0, 36000}}), V{"gap 0 100"});
  // Touching gaps stay two bars, with no zero-width covered bar between them.
  EXPECT_EQ(bars(36000, {{3600, 7200}, {7200, 10800}}), (V{"covered 0 10", "gap 10 10", "gap 20 10", "covered 30 70"}));
  // A sub-second gap keeps its fraction.
  EXPECT_EQ(bars(10, {{2.5, 5}}), (V{"covered 0 25", "gap 25 25", "covered 50 50"}));
}

TEST(BuildPageData, StatusAndSeverityCounts) {
  audit::Report r;
  r.Coverage.Window = {at(0), at(10)};
  r.Coverage.Complete = true;
  EXPECT_EQ(BuildPageData(r, 10).Status, "ok");

  r.Findings = {{.Kind = "unknown_profile", .Severity = audit::Severity::Medium},
                {.Kind = "developer_changed_production", .Severity = audit::Severity::High},
                {.Kind = "no_source_commit", .Severity = audit::Severity::Medium}};
  PageData d = BuildPageData(r, 10);
  EXPECT_EQ(d.Status, "warn");
  EXPECT_EQ(d.High, 1);
  EXPECT_EQ(d.Medium, 2);

  // Incomplete coverage outranks the findings, and clearing the findings does not lift it.
  r.Coverage.Complete = false;
  EXPECT_EQ(BuildPageData(r, 10).Status, "bad");
  r.Findings.clear();
  EXPECT_EQ(BuildPageData(r, 10).Status, "bad");
}

}  // namespace
}  // namespace tallowmere::render
