#pragma once

#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// The report order: high before medium, then time (coverage findings, which
// have none, first), event reference, kind, and the detail followed by the
// object's library and name.
bool findingBefore(const Finding& a, const Finding& b);

// Sorts stably, so findings equal in every test keep the order raised.
void orderFindings(std::vector<Finding>& findings);

}  // namespace tallowmere::audit
