#pragma once

#include <vector>

#include "audit/analyze/commit_index.h"
#include "audit/analyze/lookup_tables.h"
#include "audit/records.h"

namespace tallowmere::audit {

// Attributes every change on a production library, in event order: files its
// result in the section of its application, counts it, and appends its
// findings. `commits` is null when Git history is not in use.
void attributeEvents(const std::vector<AuditEvent>& events, const LookupTables& tables, const CommitIndex* commits,
                     Report& report);

}  // namespace tallowmere::audit
