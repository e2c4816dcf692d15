#pragma once

#include <map>
#include <string>

#include "audit/records.h"
#include "render/report_window.h"

namespace tallowmere::render {

// The release named in summary.json: the metadata "release" when it is
// exactly 7.4, 7.5 or 7.6, otherwise "unknown".
std::string SummaryRelease(const std::map<std::string, std::string>& metadata);

// summary.json: events per journal entry type over the sections, findings per
// kind, the coverage verdict, the window in whole seconds and the release.
std::string SummaryJson(const audit::Report& report, const std::map<std::string, std::string>& metadata,
                        const ReportWindow& window);

}  // namespace tallowmere::render
