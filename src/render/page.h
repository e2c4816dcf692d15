#pragma once

#include <map>
#include <string>
#include <string_view>

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::render {

// Renders report.html: the page data (status, counts, timeline, audit-level
// flags) and the seventeen-line page with the embedded style sheet.
base::Result<std::string> RenderPage(const audit::Report& report, const std::map<std::string, std::string>& metadata,
                                     std::string_view version, std::string_view inputHash, double windowSeconds);

}  // namespace tallowmere::render
