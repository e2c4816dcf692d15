#pragma once

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit::config {

// Normalises the names of a decoded Config in place and checks it, stopping
// at the first problem. The messages are the user's, exactly as they stand.
base::Status CheckConfig(Config& cfg);

}  // namespace tallowmere::audit::config
