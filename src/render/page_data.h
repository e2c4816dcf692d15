#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audit/records.h"

namespace tallowmere::render {

// One bar of the receiver timeline, in percent of the window.
struct Segment {
  double X = 0;
  double Width = 0;
  std::string Class;  // "covered" or "gap"
};

// What the page shows beyond the report itself.
struct PageData {
  // "bad" for incomplete coverage whatever the findings, "warn" for complete
  // coverage with findings, "ok" otherwise.
  std::string Status;
  std::int64_t High = 0;
  std::int64_t Medium = 0;
  std::vector<Segment> Segments;
};

// Bars left to right: covered stretches around the gaps, which arrive in time
// order, without overlaps and inside the window. Nothing is rounded: x and
// width are (t - start) * 100 / windowSeconds exactly, multiplied first.
std::vector<Segment> TimelineSegments(const audit::Coverage& coverage, double windowSeconds);

PageData BuildPageData(const audit::Report& report, double windowSeconds);

}  // namespace tallowmere::render
