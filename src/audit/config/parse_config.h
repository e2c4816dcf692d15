#pragma once

#include <string_view>

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit {

// Reads exactly one YAML document into a Config, normalises the names in it
// and checks it, stopping at the first problem.
base::Result<Config> ParseConfig(std::string_view bytes);

}  // namespace tallowmere::audit
