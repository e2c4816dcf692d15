#pragma once

#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// Judges the evidence and attributes every production change. Cannot fail:
// every shortfall is a result inside the report. The report refers into
// commits, which must outlive it.
Report Analyze(const Extract& extract, const std::vector<Commit>& commits, bool gitFlag, const Config& config);

}  // namespace tallowmere::audit
