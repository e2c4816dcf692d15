#pragma once

#include <cctz/time_zone.h>

#include <string_view>

#include "base/instant.h"
#include "base/result.h"

namespace tallowmere::audit {

// Reads an extract timestamp: ISO 8601 with an offset, ISO local
// ("YYYY-MM-DD hh:mm:ss") or Db2 ("YYYY-MM-DD-hh.mm.ss"), local forms in the
// configured zone. Local readings that the zone skips or repeats are refused.
// The result always carries the configured zone.
base::Result<base::Instant> parseTime(std::string_view text, const cctz::time_zone& zone);

}  // namespace tallowmere::audit
