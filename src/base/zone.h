#pragma once

#include <cctz/time_zone.h>

#include <string_view>

#include "base/result.h"

namespace tallowmere::base {

// Looks a zone up by its IANA name in the zoneinfo compiled into the binary;
// the host's zone database and the host's local time are never consulted.
// "UTC" is always found. Failure: "unknown time zone <name>".
Result<cctz::time_zone> LoadZone(std::string_view name);

}  // namespace tallowmere::base
