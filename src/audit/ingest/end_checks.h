#pragma once

#include <cctz/time_zone.h>

#include "audit/records.h"
#include "base/result.h"

namespace tallowmere::audit {

// The checks made once the last row has been read: required metadata, script
// version, window, observation time, event count and the window of every
// event, in that order. Fills the window and the observation time. Every
// message names line 1, wherever the rows concerned stand.
base::Status CheckExtractEnd(const cctz::time_zone& zone, Extract& extract);

}  // namespace tallowmere::audit
