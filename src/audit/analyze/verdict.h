#pragma once

#include <cstddef>
#include <string>

#include "audit/records.h"

namespace tallowmere::audit {

// The one-sentence verdict the driver prints: incomplete coverage overrides
// everything, since then the recorded changes are not the whole story.
std::string verdictFor(const Coverage& coverage, std::size_t findingCount);

}  // namespace tallowmere::audit
