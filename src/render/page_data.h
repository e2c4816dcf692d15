#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "audit/records.h"

namespace tallowmere::render {

// One bar of the receiver timeline, in percent of the window.
struct Segment {
  double X = 0;
  double Width = 0;
  std::string Class;  // "covered" or "gap"
};

// A required audit level and whether the system values set it.
struct Flag {
  std::string Name;
  bool Present = false;
};

// What the page shows beyond the report itself.
struct PageData {
  std::string Status;  // "ok", "warn" or "bad"
  std::int64_t High = 0;
  std::int64_t Medium = 0;
  std::vector<Segment> Segments;
  std::vector<Flag> Flags;
};

// "bad" for incomplete coverage whatever the findings, "warn" for complete
// coverage with findings, "ok" otherwise.
std::string PageStatus(const audit::Report& report);

// Bars left to right: covered stretches around the gaps, which arrive in time
// order, without overlaps and inside the window. Nothing is rounded: x and
// width are (t - start) * 100 / windowSeconds exactly, multiplied first.
std::vector<Segment> TimelineSegments(const audit::Coverage& coverage, double windowSeconds);

// *CREATE, *DELETE, *OBJMGT, *SAVRST as read from QAUDLVL, and from QAUDLVL2
// only when QAUDLVL names *AUDLVL2; whole words, case-sensitive.
std::vector<Flag> AuditLevelFlags(const std::map<std::string, std::string>& sysvals);

PageData BuildPageData(const audit::Report& report, double windowSeconds);

}  // namespace tallowmere::render
